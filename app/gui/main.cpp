// airfoldex: the desktop program. `airfoldex` opens the main window; `airfoldex /script NAME`
// starts it for one unattended run with the settings of NAME.txt in the data folder, and closes it
// when the job is done.

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/user_interface.h"
#include "gui/locked_store.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/window_rules.h"
#include "model/paths.h"
#include "model/version.h"
#include "settings/settings_files.h"
#include "settings/startup.h"

int main(int argc, char** argv) {
  using namespace airfoldex;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Airfoldex"));
  QApplication::setApplicationVersion(QString::fromStdString(VersionText()));

  // Qt has taken its own options out of the arguments; what is left is ours.
  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  const gui::CommandLine command = gui::ParseCommandLine(args);
  if (command.help) {
    std::printf(
        "airfoldex                 opens the window\n"
        "airfoldex /script NAME    one unattended run with the settings of NAME.txt in the data folder\n"
        "                          (also --script NAME); exit status 0 no file failed, 1 a file failed or\n"
        "                          the job was aborted, 2 the request was refused\n"
        "airfoldex --version\n"
        "The data folder is $AIRFOLDEX_DATA, else $XDG_CONFIG_HOME/airfoldex, else ~/.config/airfoldex.\n");
    return 0;
  }
  if (command.version) {
    std::printf("airfoldex %s\n", VersionText().c_str());
    return 0;
  }
  if (!command.error.empty()) {
    std::fprintf(stderr, "airfoldex: %s\n", command.error.c_str());
    return 2;
  }

  // The data folder and the settings first; a script run reads and writes its script file.
  const auto dataFolder = DataFolder();
  PrepareDataFolder(dataFolder, ProgramFolder());
  SettingsFiles files(dataFolder / kSettingsFileName);
  if (command.unattended) files.UseScript(dataFolder, command.scriptName);
  gui::LockedStore store(files);
  gui::DesktopPrompts prompts;
  SystemClock clock;

  gui::MainWindow window(gui::WindowEnvironment{store, dataFolder, prompts, clock, command.unattended});
  // Roomy for the results list, never larger than the screen.
  const QSize available = window.screen()->availableSize();
  window.resize(window.sizeHint().expandedTo(QSize(1100, 720)).boundedTo(available * 0.95));
  window.RestoreGeometry();
  window.show();
  const int status = app.exec();
  return command.unattended ? window.ExitStatus() : status;
}
