// airfoldex: the desktop program. `airfoldex` opens the main window; `airfoldex /script NAME`
// starts it for one unattended run with the settings of NAME.txt in the data folder, and closes it
// when the job is done; `airfoldex --manual` shows the manual alone.

#include <QtGui/QIcon>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "engine/user_interface.h"
#include "gui/help_window.h"
#include "gui/locked_store.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/window_rules.h"
#include "model/paths.h"
#include "model/version.h"
#include "settings/settings_files.h"
#include "settings/startup.h"

namespace {

// A program of the Windows subsystem starts without a console. Started from one (cmd, PowerShell,
// a batch file of the Task Scheduler), what it prints (--help, --version, a scripted run's messages)
// goes to that console; output that the caller redirected to a file or a pipe stays there.
void UseTheCallersConsole() {
#ifdef _WIN32
  const auto connected = [](DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
  };
  const bool out = connected(STD_OUTPUT_HANDLE), err = connected(STD_ERROR_HANDLE);
  if (out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
#endif
}

// What --help and --version print.
int PrintHelpOrVersion(const airfoldex::gui::CommandLine& command) {
  using namespace airfoldex;
  if (command.help) {
#ifdef _WIN32
    const char* dataFolder = "%AIRFOLDEX_DATA%, else %APPDATA%\\Airfoldex";
#else
    const char* dataFolder = "$AIRFOLDEX_DATA, else $XDG_CONFIG_HOME/airfoldex, else ~/.config/airfoldex";
#endif
    std::printf(
        "Usage: airfoldex [FOLDER | /script NAME | --manual]\n"
        "\n"
        "The desktop window of Airfoldex, which moves a radio station's audio library from one\n"
        "automation system's form to another's.\n"
        "\n"
        "Options:\n"
        "  FOLDER               opens the window with FOLDER (or the folder of a file) as the source\n"
        "  /script NAME, --script NAME\n"
        "                       one unattended run with the settings of NAME.txt in the data folder;\n"
        "                       exit status 0 no file failed, 1 a file failed or the job was aborted,\n"
        "                       2 the request was refused\n"
        "      --manual         shows the manual\n"
        "  -h, --help           this help\n"
        "      --version        the program's version\n"
        "\n"
        "The data folder is %s.\n",
        dataFolder);
    return 0;
  }
  std::printf("airfoldex %s\n", VersionText().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace airfoldex;
  UseTheCallersConsole();
  // --help and --version print without a display: no Qt application exists yet.
  if (argc > 1) {
    std::vector<std::string> raw(argv + 1, argv + argc);
    const gui::CommandLine early = gui::ParseCommandLine(raw);
    if (early.help || early.version) return PrintHelpOrVersion(early);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Airfoldex"));
  QApplication::setApplicationVersion(QString::fromStdString(VersionText()));
  // The desktop entry's name ties the window to its menu entry and icon (Wayland); the icon itself
  // for the title bar and the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("airfoldex"));
  QIcon icon;
  for (const char* size : {"48", "256"})
    icon.addFile(QStringLiteral(":/airfoldex/airfoldex-%1.png").arg(QLatin1String(size)));
  QApplication::setWindowIcon(icon);

  // Qt has taken its own options out of the arguments; what is left is ours.
  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  const gui::CommandLine command = gui::ParseCommandLine(args);
  if (command.help || command.version) return PrintHelpOrVersion(command);
  if (!command.error.empty()) {
    std::fprintf(stderr, "airfoldex: %s\n", command.error.c_str());
    return 2;
  }
  if (command.manual) {
    const auto manual = gui::ReadManual();
    if (!manual) {
      gui::DesktopPrompts().Message(
          nullptr, QStringLiteral("Airfoldex"),
          QStringLiteral("The manual (manual.md) was not found beside the program."),
          MessageIcon::Exclamation, MessageButtons::Ok);
      return 1;
    }
    gui::HelpWindow help(*manual);
    help.show();
    return app.exec();
  }

  // The data folder and the settings first; a script run reads and writes its script file.
  const auto dataFolder = DataFolder();
  PrepareDataFolder(dataFolder, ProgramFolder());
  SettingsFiles files(dataFolder / kSettingsFileName);
  if (command.unattended) {
    // A script is a plain name in the data folder, and it must be there: nothing is created, and
    // nobody is asked, for one that is not.
    const ScriptFileLookup script = FindScriptFile(dataFolder, command.scriptName);
    if (!script.problem.empty()) {
      std::fprintf(stderr, "airfoldex: %s\n", script.problem.c_str());
      return 2;
    }
    files.UseScript(dataFolder, command.scriptName);
  }
  gui::LockedStore store(files);
  gui::DesktopPrompts prompts;
  SystemClock clock;

  gui::MainWindow window(gui::WindowEnvironment{store, dataFolder, prompts, clock, command.unattended});
  // Roomy for the results list, never larger than the screen.
  const QSize available = window.screen()->availableSize();
  window.resize(window.sizeHint().expandedTo(QSize(1100, 720)).boundedTo(available * 0.95));
  window.RestoreGeometry();
  window.show();
  if (!command.sourceFolder.empty()) window.OpenSourceFolder(QString::fromStdString(command.sourceFolder));
  const int status = app.exec();
  return command.unattended ? window.ExitStatus() : status;
}
