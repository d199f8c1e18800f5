// airfoldex-cli: scripted and unattended runs of the converter.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "model/ascii_text.h"
#include "model/platform.h"
#include "model/version.h"
#include "tagwell/tagwell.h"

namespace {

void PrintUsage(FILE* to) {
  std::fputs(
      "Usage: airfoldex-cli COMMAND [options]\n"
      "\n"
      "Moves a radio station's audio library from one automation system's form to another's.\n"
      "\n"
      "Commands:\n"
      "  convert    convert the audio files of a folder from one system to another\n"
      "  formats    list the systems of the \"Convert From\" and \"Convert To\" lists\n"
      "  inspect    show what the program reads from source files\n"
      "  tags       show or set the ID3 tags of an MP3 file\n"
      "\n"
      "Options:\n"
      "      --script NAME, /script NAME\n"
      "                 an unattended run with the options of NAME.txt in the data folder\n"
      "  -h, --help     this help; \"airfoldex-cli COMMAND --help\" for a command's own\n"
      "      --version  the program's version\n"
      "\n"
      "Exit status: 0 done and no file failed, 1 a file failed, 2 the request was refused,\n"
      "130 stopped by Ctrl-C, 143 by a termination request.\n"
      "\n"
      "Examples:\n"
      "  $ airfoldex-cli formats --long\n"
      "  $ airfoldex-cli convert --from cart --to playitlive --source ./export --dest ./import --yes\n",
      to);
}

int Dispatch(const std::string& command, const std::vector<std::string>& args) {
  using namespace airfoldex::cli;
  if (command == "formats") return RunFormats(args);
  if (command == "convert") return RunConvert(args);
  if (command == "tags") return RunTags(args);
  if (command == "inspect") return RunInspect(args);
  if (command == "--script") {
    if (!args.empty() && (args.front() == "-h" || args.front() == "--help")) return RunScript("", {"--help"});
    return RunScript(args.empty() ? "" : args.front(),
                     std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  }
  if (command == "--help" || command == "-h") {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (command == "help") {
    if (args.empty()) {
      PrintUsage(stdout);
      return kExitOk;
    }
    return Dispatch(args.front(), {"--help"});
  }
  if (command == "--version") {
    std::printf("airfoldex-cli %s (Tagwell %s)\n", airfoldex::VersionText().c_str(),
                tagwell::LibraryVersion());
    return kExitOk;
  }
  std::fprintf(stderr, "airfoldex-cli: unknown command \"%s\".\n\n", command.c_str());
  PrintUsage(stderr);
  return kExitRefused;
}

int Main(std::vector<std::string> args) {
  const airfoldex::cli::TerminalSession terminal;
  if (args.empty()) {
    PrintUsage(stderr);
    return airfoldex::cli::kExitRefused;
  }
  try {
    // The classic command line: "/script NAME" (any letter case, "\" for "/"); the name is the
    // rest of the command line after one separator.
    std::string commandLine;
    for (const auto& a : args) commandLine += (commandLine.empty() ? "" : " ") + a;
    const std::string head =
        airfoldex::ReplaceAll(airfoldex::ToLowerAscii(commandLine.substr(0, 7)), "\\", "/");
    if (head == "/script") {
      return airfoldex::cli::RunScript(commandLine.size() > 8 ? commandLine.substr(8) : "", {});
    }
    const std::string command = args.front();
    args.erase(args.begin());
    return Dispatch(command, args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "airfoldex-cli: %s\n", e.what());
  }
  return airfoldex::cli::kExitRefused;
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over in UTF-16, whatever its ANSI code page; the program's text is UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(airfoldex::PathUtf8(std::filesystem::path(argv[i])));
  return Main(std::move(args));
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
