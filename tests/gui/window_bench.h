#pragma once

// A main window over a settings file in a fresh folder, with the person played by ScriptedPrompts
// and the clock fixed: what every window test starts from.

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/locked_store.h"
#include "gui/main_window.h"
#include "gui/scripted_prompts.h"
#include "settings/ini_file.h"
#include "settings/settings_files.h"
#include "support/fake_ui.h"
#include "support/test_support.h"

namespace airfoldex::gui::test {

struct WindowBench {
  airfoldex::test::TempDir dir;
  std::filesystem::path ini = dir / "Airfoldex.INI";
  std::unique_ptr<SettingsFiles> files;
  std::unique_ptr<LockedStore> store;
  ScriptedPrompts prompts;
  airfoldex::test::FixedClock clock;
  std::unique_ptr<MainWindow> window;

  // `settings` is the text of the settings file's [Settings] section; none: no file at all.
  explicit WindowBench(const std::string* settings = nullptr) {
    if (settings) airfoldex::test::WriteFileBytes(ini, "[Settings]\r\n" + *settings);
    files = std::make_unique<SettingsFiles>(ini);
    store = std::make_unique<LockedStore>(*files);
  }
  explicit WindowBench(const std::string& settings) : WindowBench(&settings) {}

  MainWindow& Open(bool unattended = false) {
    window.reset();
    window = std::make_unique<MainWindow>(WindowEnvironment{*store, dir.path(), prompts, clock, unattended});
    window->resize(1280, 740);
    window->show();
    return *window;
  }

  template <typename W>
  W* Find(const char* name) const {
    return window->findChild<W*>(QString::fromLatin1(name));
  }

  std::string Stored(const std::string& key, const std::string& section = "Settings") const {
    return ReadIniValue(ini, section, key).value_or("<none>");
  }

  // Runs the window's event loop until `done` holds (at most `ms` milliseconds).
  template <typename F>
  static bool WaitFor(F done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
    return done();
  }
};

// A library as a CART-chunk system exports it (the repository's examples) with one damaged file
// that sorts fourth of six.
inline void MakeLibrary(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& e : std::filesystem::directory_iterator(AIRFOLDEX_EXAMPLES)) {
    if (e.path().extension() == ".wav") std::filesystem::copy_file(e.path(), folder / e.path().filename());
  }
  airfoldex::test::WriteFileBytes(folder / "KILL0007.wav", "RIFF\x04\x00\x00\x00WAVE");
}

}  // namespace airfoldex::gui::test
