#include "cli/cli_ui.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>

#include "cli/json.h"
#include "model/ascii_text.h"

namespace airfoldex::cli {

namespace {

// Set by the signal handler; read by YieldToUi on the main thread.
volatile std::sig_atomic_t g_interrupted = 0;

// The first Ctrl-C (or a termination request, as a service manager or `kill` sends) asks the job to
// stop after the current file; a second one ends the program.
extern "C" void HandleInterrupt(int signal) {
  g_interrupted = signal;
  std::signal(signal, SIG_DFL);
}

// Whether stderr is a terminal that understands the progress line's escape sequences. A Windows
// console does once TerminalSession has switched them on; the NUL device, which the C library
// calls a terminal too, is none.
bool StderrIsTerminal() {
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

std::string MinutesSeconds(long long seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", seconds / 60, seconds % 60);
  return buf;
}

}  // namespace

TerminalSession::TerminalSession() {
#ifdef _WIN32
  outputCodePage_ = GetConsoleOutputCP();
  if (outputCodePage_ != 0) SetConsoleOutputCP(CP_UTF8);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode) && !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
      SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    stderrMode_ = mode;
    stderrModeChanged_ = true;
  }
#endif
}

TerminalSession::~TerminalSession() {
#ifdef _WIN32
  if (stderrModeChanged_) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), static_cast<DWORD>(stderrMode_));
  if (outputCodePage_ != 0) SetConsoleOutputCP(outputCodePage_);
#endif
}

CliUserInterface::CliUserInterface(bool answerYes, Verbosity verbosity)
    : answerYes_(answerYes), verbosity_(verbosity), tty_(StderrIsTerminal()) {
  g_interrupted = 0;
  std::signal(SIGINT, HandleInterrupt);
  std::signal(SIGTERM, HandleInterrupt);
}

CliUserInterface::~CliUserInterface() {
  ClearLine();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

MessageAnswer CliUserInterface::ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                            MessageButtons buttons) {
  // Quiet keeps the errors and warnings.
  if (verbosity_ != Verbosity::kQuiet || icon == MessageIcon::Critical || icon == MessageIcon::Exclamation) {
    std::string body = ReplaceAll(ReplaceAll(std::string(text), "\r\n", "\n"), "\r", "\n");
    // Nobody at a terminal answers: a question shows the answer the options gave it.
    if (buttons == MessageButtons::YesNo) body += answerYes_ ? " Yes (--yes)" : " No (--yes answers Yes)";
    if (buttons == MessageButtons::OkCancel)
      body += answerYes_ ? " OK (--yes)" : " Cancel (--yes answers OK)";
    std::string shown = "[" + std::string(title) + "] " + body;
    if (inFile_ && buttons == MessageButtons::Ok) {
      // A box about the file in hand waits for its line, which may already carry its text.
      held_.push_back({std::string(text), std::move(shown)});
    } else {
      ClearLine();
      std::fprintf(stderr, "%s\n", shown.c_str());
    }
  }
  switch (buttons) {
    case MessageButtons::Ok:
      return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
      return answerYes_ ? MessageAnswer::Ok : MessageAnswer::Cancel;
    case MessageButtons::YesNo:
      return answerYes_ ? MessageAnswer::Yes : MessageAnswer::No;
  }
  return MessageAnswer::Cancel;
}

std::string OutcomeWord(const FileReport& report) {
  switch (report.result) {
    case FileReport::Result::Passed:
      return report.warnings.empty() ? "ok" : "ok with warnings";
    case FileReport::Result::Failed:
      return "FAILED";
    case FileReport::Result::Skipped:
      break;
  }
  return "not converted";
}

namespace {

// One line per file, whatever a text holds: control characters show as "?".
std::string OneLine(std::string text) {
  for (auto& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string Warnings(const std::vector<std::string>& warnings) {
  std::string out = std::to_string(warnings.size()) + (warnings.size() == 1 ? " warning: " : " warnings: ");
  for (std::size_t i = 0; i < warnings.size(); ++i) out += (i ? "; " : "") + warnings[i];
  return out;
}

// What a preview shows of a file's record, on the line below it.
std::string RecordLine(const WrittenRecord& r) {
  std::string line = "cut \"" + r.cut + "\", title \"" + r.title + "\", artist \"" + r.artist + "\", intro " +
                     r.intro + ", segue " + r.segue + ", length " + r.length + ", ending " + r.ending;
  if (!r.startDate.empty()) line += ", start " + r.startDate;
  if (!r.endDate.empty()) line += ", end " + r.endDate;
  return line;
}

}  // namespace

std::string FileLineText(const FileReport& report) {
  std::string line = OneLine(report.name) + ": ";
  switch (report.result) {
    case FileReport::Result::Passed: {
      line += "ok";
      std::string written;
      for (const auto& f : report.record.files) written += (written.empty() ? "" : " + ") + f;
      if (report.preview && !written.empty()) {
        line += " -> " + OneLine(written);
      } else if (!report.destination.empty() && report.destination != report.name) {
        line += " -> " + OneLine(report.destination);
      }
      if (report.verified) line += " (read back: as written)";
      if (!report.warnings.empty()) line += ", " + OneLine(Warnings(report.warnings));
      break;
    }
    case FileReport::Result::Failed:
      line += "FAILED: " + OneLine(report.reason);
      if (!report.warnings.empty()) line += "; " + OneLine(Warnings(report.warnings));
      break;
    case FileReport::Result::Skipped:
      line += "not converted (the job was stopped)";
      break;
  }
  return line;
}

std::string FileReportJson(const FileReport& report) {
  const WrittenRecord& r = report.record;
  std::string j =
      "{\"source\":" + JsonString(report.name) + ",\"outcome\":" + JsonString(OutcomeWord(report));
  j += ",\"written\":[";
  for (std::size_t i = 0; i < r.files.size(); ++i) j += (i ? "," : "") + JsonString(r.files[i]);
  j += "],\"reason\":" + JsonString(report.reason) + ",\"warnings\":[";
  for (std::size_t i = 0; i < report.warnings.size(); ++i)
    j += (i ? "," : "") + JsonString(report.warnings[i]);
  j += "],\"verified\":" + JsonBool(report.verified);
  j += ",\"record\":{\"cut\":" + JsonString(r.cut) + ",\"title\":" + JsonString(r.title) +
       ",\"artist\":" + JsonString(r.artist) + ",\"intro\":" + JsonString(r.intro) +
       ",\"segue\":" + JsonString(r.segue) + ",\"length\":" + JsonString(r.length) +
       ",\"ending\":" + JsonString(r.ending) + ",\"start_date\":" + JsonString(r.startDate) +
       ",\"end_date\":" + JsonString(r.endDate) + ",\"user_def\":" + JsonString(r.userDef) + "}";
  const auto list = [&](const char* key, const std::vector<std::string>& items) {
    j += std::string(",\"") + key + "\":[";
    for (std::size_t i = 0; i < items.size(); ++i) j += (i ? "," : "") + JsonString(items[i]);
    j += "]";
  };
  list("source_chunks", r.sourceChunks);
  list("destination_chunks", r.destinationChunks);
  return j + "}";
}

void CliUserInterface::PrintHeld(const std::string& line) {
  // The texts of the boxes shown while the file was in hand, each once on stderr: one that the
  // file's line there carries (its reason or a warning) is not printed again.
  if (!held_.empty()) ClearLine();
  for (const auto& box : held_) {
    const std::string text = ReplaceAll(ReplaceAll(box.text, "\r\n", " "), "\r", " ");
    if (!line.empty() && !text.empty() && line.find(text) != std::string::npos) continue;
    std::fprintf(stderr, "%s\n", box.shown.c_str());
  }
  held_.clear();
  inFile_ = false;
}

void CliUserInterface::FileFinished(const FileReport& report) {
  ++done_;
  // Quiet puts the line of a failure or of a file with warnings on stderr, where the boxes go.
  const bool lineOnStderr = !json_ && verbosity_ == Verbosity::kQuiet &&
                            (report.result == FileReport::Result::Failed || !report.warnings.empty());
  PrintHeld(lineOnStderr ? FileLineText(report) : std::string());
  if (json_) {
    fileJson_.push_back(FileReportJson(report));
    return;
  }
  const bool passedClean = report.result != FileReport::Result::Failed && report.warnings.empty();
  if (verbosity_ == Verbosity::kQuiet) {
    // Quiet silences what went well, never a failure or a warning: those go to stderr.
    if (passedClean) return;
    ClearLine();
    std::fprintf(stderr, "%s\n", FileLineText(report).c_str());
    return;
  }
  ClearLine();
  std::printf("%s\n", FileLineText(report).c_str());
  if (report.preview && report.result == FileReport::Result::Passed) {
    std::printf("  %s\n", OneLine(RecordLine(report.record)).c_str());
  }
  if (verbosity_ == Verbosity::kVerbose && report.diagnostics) {
    for (const auto& d : *report.diagnostics) {
      std::string where;
      if (!d.chunk.empty()) where = " (" + d.chunk + " at " + std::to_string(d.offset) + ")";
      std::printf("  note: %s%s: %s\n", d.code.c_str(), where.c_str(), d.text.c_str());
    }
  }
  std::fflush(stdout);
}

void CliUserInterface::SetStatusText(std::string_view text) {
  // The first status of a file is its name; the others repeat what its line will say.
  if (!expectName_) return;
  expectName_ = false;
  name_ = text;
  if (tty_) Redraw();
}

void CliUserInterface::SetFileProgress(int value, int maximum) {
  filePercent_ = maximum > 0 ? value * 100 / maximum : 0;
  if (tty_) Redraw();
}

void CliUserInterface::SetOverallProgress(int, int) {}

void CliUserInterface::ShowCurrentIndex(int oneBased) {
  if (started_ == std::chrono::steady_clock::time_point{}) started_ = std::chrono::steady_clock::now();
  index_ = oneBased;
  filePercent_ = 0;
  expectName_ = true;
  PrintHeld({});
  inFile_ = true;
}

void CliUserInterface::Finish() {
  PrintHeld({});
  ClearLine();
  std::fflush(stdout);
}

void CliUserInterface::YieldToUi() {
  if (g_interrupted) {
    signal_ = g_interrupted;
    g_interrupted = 0;
    interrupted_ = true;
    ClearLine();
    if (signal_ == SIGTERM) {
      std::fprintf(stderr, "Terminated: the job stops after the current file.\n");
    } else {
      std::fprintf(stderr, "Interrupted: the job stops after the current file (Ctrl-C again to quit now).\n");
    }
    if (onInterrupt_) onInterrupt_();
  }
}

void CliUserInterface::Redraw() {
  std::string line = "[" + std::to_string(index_) + "/" + std::to_string(count_) + "] " + name_;
  if (filePercent_ > 0 && filePercent_ < 100) line += " " + std::to_string(filePercent_) + "%";
  if (done_ > 0 && count_ > done_) {
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(elapsed * (count_ - done_) / done_).count();
    line += " ETA " + MinutesSeconds(left);
  }
  if (line.size() > 100) line = line.substr(0, 97) + "...";
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  lineShown_ = true;
}

void CliUserInterface::ClearLine() {
  if (tty_ && lineShown_) {
    std::fprintf(stderr, "\r\033[K");
    lineShown_ = false;
  }
}

}  // namespace airfoldex::cli
