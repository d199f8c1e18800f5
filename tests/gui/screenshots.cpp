// Saves pictures of the main window (idle at 1280x800 and at 1920x1080, during a run, after it,
// after a preview) and of every dialog, so a person can look at them: airfoldex_screenshots OUTPUT_FOLDER.
// Run on a real display server (scripts/screenshots uses xvfb-run); exits 1 when a picture could
// not be made.

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>
#include <cstdio>
#include <filesystem>

#include "gui/csv_rules_dialog.h"
#include "gui/database_dialog.h"
#include "gui/help_window.h"
#include "gui/locked_store.h"
#include "gui/main_window.h"
#include "gui/naming_dialog.h"
#include "gui/schedule_dialog.h"
#include "gui/scripted_prompts.h"
#include "settings/settings_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace airfoldex;

QString g_out;
int g_failures = 0;

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

void Save(QWidget& w, const QString& name) {
  Settle();
  const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
  if (!w.grab().save(path)) {
    std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    ++g_failures;
    return;
  }
  std::printf("%s\n", qPrintable(path));
}

// Waits until the display shows `w`; a loaded machine (or wine) may take some seconds.
void Expose(QWidget& w, const QString& name) {
  if (QTest::qWaitForWindowExposed(&w, 30000)) return;
  std::fprintf(stderr, "%s: the display never showed the window\n", qPrintable(name));
  ++g_failures;
}

// A dialog as it opens over the window.
void SaveDialog(QDialog& dialog, const QString& name) {
  dialog.show();
  Expose(dialog, name);
  Save(dialog, name);
  dialog.close();
}

// A small station library: the examples of the repository and one damaged file among them.
void MakeLibrary(const fs::path& library) {
  fs::create_directories(library);
  const fs::path examples = fs::path(AIRFOLDEX_EXAMPLES);
  for (const auto& e : fs::directory_iterator(examples)) {
    if (e.path().extension() == ".wav") fs::copy_file(e.path(), library / e.path().filename());
  }
  test::WriteFileBytes(library / "KILL0007.wav", "RIFF\x04\x00\x00\x00WAVE");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(g_out);

  test::TempDir dir;
  MakeLibrary(dir / "library");
  fs::create_directories(dir / "import");
  const fs::path ini = dir / "Airfoldex.INI";
  test::WriteFileBytes(ini, "[Settings]\r\nSource=" + (dir / "library").string() +
                                "\r\nDestination=" + (dir / "import").string() +
                                "\r\nLog=" + (dir / "import" / "results.log").string() +
                                "\r\nFormatFrom=6\r\nFormatTo=6\r\nErrorStops=0\r\nAutoInc=MUS0001\r\n"
                                "CSVFile=/srv/lists/rename.csv\r\n");
  SettingsFiles files(ini);
  gui::LockedStore store(files);
  gui::test::ScriptedPrompts prompts;
  SystemClock clock;
  gui::MainWindow window(gui::WindowEnvironment{store, dir.path(), prompts, clock, false});

  // The window as a station's operator first sees it, on a laptop and on a full-HD screen.
  window.resize(1280, 760);
  window.show();
  Expose(window, QStringLiteral("main-window-1280x800"));
  Save(window, QStringLiteral("main-window-1280x800"));
  window.resize(1920, 1040);
  Save(window, QStringLiteral("main-window-1920x1080"));
  window.resize(1280, 760);

  // During a run: the damaged file stops the job with its message, half way through the library.
  bool caught = false;
  prompts.onMessage = [&](const gui::test::ShownMessage& m) {
    if (m.title == QLatin1String("WARNING!") && !caught) {
      caught = true;
      Save(window, QStringLiteral("main-window-during-a-run"));
      // The file's box, with the file and its reason below the text.
      const auto box =
          gui::MakeFileMessageBox(&window, m.title, m.text, m.icon,
                                  prompts.fileDetails.isEmpty() ? QString() : prompts.fileDetails.last());
      SaveDialog(*box, QStringLiteral("message-box"));
    }
    return MessageAnswer::Ok;
  };
  window.ClickConvert();
  QElapsedTimer t;
  t.start();
  while (window.JobRunning() && t.elapsed() < 60000) QTest::qWait(20);
  if (!caught) {
    std::fprintf(stderr, "the run showed no message to catch it by\n");
    ++g_failures;
  }
  Save(window, QStringLiteral("main-window-after-a-run"));
  prompts.onMessage = nullptr;
  // The results log of that run, as F2 shows it.
  prompts.onModal = [&](QDialog& d) {
    SaveDialog(d, QStringLiteral("dialog-log-viewer"));
    return int(QDialog::Accepted);
  };
  window.findChild<QAction*>(QStringLiteral("mnuView"))->trigger();
  prompts.onModal = nullptr;

  // A preview of the same job: the list tells what each file would become; nothing is written.
  window.ClickPreview();
  t.restart();
  while (window.JobRunning() && t.elapsed() < 60000) QTest::qWait(20);
  Save(window, QStringLiteral("main-window-after-a-preview"));
  // The details of one file, as a double-click on its line opens them.
  auto* list = window.findChild<QTreeView*>(QStringLiteral("lstFiles"));
  const auto lines = list->model()->match(list->model()->index(0, 1), Qt::DisplayRole,
                                          QStringLiteral("MUS1001.wav"), 1, Qt::MatchExactly);
  if (lines.isEmpty()) {
    std::fprintf(stderr, "the preview listed no MUS1001.wav\n");
    ++g_failures;
  } else {
    prompts.onModal = [&](QDialog& d) {
      SaveDialog(d, QStringLiteral("dialog-file-details"));
      return int(QDialog::Accepted);
    };
    Q_EMIT list->doubleClicked(lines.front());
    prompts.onModal = nullptr;
  }

  // Every dialog.
  {
    gui::NamingDialog d(NamingSide::Destination, window.Options().Job.DestinationNaming, store, &window);
    SaveDialog(d, QStringLiteral("dialog-destination-filenaming"));
  }
  {
    gui::NamingDialog d(NamingSide::Source, window.Options().Job.SourceNaming, store, &window);
    SaveDialog(d, QStringLiteral("dialog-source-filenaming"));
  }
  {
    gui::CsvRulesDialog d(store, &window);
    SaveDialog(d, QStringLiteral("dialog-csv-import-field-behavior"));
  }
  {
    gui::DatabaseDialog d(QStringLiteral("/srv/enco/cuts.dbf"), store, prompts, &window);
    SaveDialog(d, QStringLiteral("dialog-database-location"));
  }
  {
    ScheduleSettings schedule = window.Options().Schedule;
    schedule.Rows[0].Use = 1;
    schedule.Rows[0].Time = "06:00";
    schedule.Rows[0].Days = 2;
    schedule.Rows[1] = {1, "22:30", 9, 0, "0", "/srv/imports/weekend", "/srv/playout/weekend", ""};
    schedule.Enabled = 1;
    gui::ScheduleDialog d(schedule, store, prompts, clock, &window);
    SaveDialog(d, QStringLiteral("dialog-auto-schedule"));
  }
  {
    gui::HelpWindow d(gui::ReadManual().value_or(QString()), &window);
    SaveDialog(d, QStringLiteral("dialog-help-manual"));
  }
  prompts.onMessage = [&](const gui::test::ShownMessage& m) {
    const auto box = gui::MakeMessageBox(&window, m.title, m.text, m.icon, m.buttons);
    SaveDialog(*box, QStringLiteral("dialog-about"));
    return MessageAnswer::Ok;
  };
  window.findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
  return g_failures == 0 ? 0 : 1;
}
