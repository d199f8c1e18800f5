#pragma once

// The command line's side of the engine's user-interface port. One line per file goes to stdout
// (its name and outcome, for a failure always the reason); message boxes go to stderr as
// "[Title] text" and are answered by policy; on a terminal a progress line with an estimate of
// the time left is kept on stderr. Ctrl-C asks the running job to stop after the current file.

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "engine/user_interface.h"

namespace airfoldex::cli {

// The terminal the program writes to, for as long as it runs. A Windows console is switched to
// UTF-8 output (names and texts are UTF-8) and to the escape sequences of the progress line, and
// set back as it was at the end. Nothing to do elsewhere.
class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

 private:
  unsigned outputCodePage_ = 0;
  unsigned long stderrMode_ = 0;
  bool stderrModeChanged_ = false;
};

enum class Verbosity {
  kQuiet,    // the summary only
  kNormal,   // one line per file
  kVerbose,  // and what each file's readers skipped or repaired
};

// A file's outcome in one word or three: "ok", "ok with warnings", "FAILED", "not converted".
std::string OutcomeWord(const FileReport& report);
// The file's line: "NAME: ok -> DEST, 2 warnings: ...; ...", "NAME: FAILED: reason".
std::string FileLineText(const FileReport& report);
// The file as one JSON object: source, outcome, written files, reason, warnings, record, chunks.
std::string FileReportJson(const FileReport& report);

class CliUserInterface final : public UserInterface {
 public:
  // answerYes: questions are answered Yes (OK) instead of No (Cancel).
  CliUserInterface(bool answerYes, Verbosity verbosity);
  ~CliUserInterface() override;

  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  // The command line prints its own summary at the end.
  void ShowJobSummary(std::string_view, std::string_view, MessageIcon) override {}
  void FileFinished(const FileReport& report) override;
  void SetStatusText(std::string_view text) override;
  void SetFileProgress(int value, int maximum) override;
  void SetOverallProgress(int value, int maximum) override;
  void YieldToUi() override;
  void ShowSourceCount(int count) override { count_ = count; }
  void ShowCurrentIndex(int oneBased) override;

  // Collects one JSON object per file instead of printing lines.
  void CollectJson() { json_ = true; }
  const std::vector<std::string>& FileJson() const { return fileJson_; }

  // Ends the progress line so that what follows starts on a line of its own.
  void Finish();

  // Called from YieldToUi once after Ctrl-C was pressed.
  void OnInterrupt(std::function<void()> handler) { onInterrupt_ = std::move(handler); }
  bool Interrupted() const { return interrupted_; }
  // The exit status of a run so stopped: 128 and the signal (130 Ctrl-C, 143 a termination request).
  int InterruptedStatus() const { return 128 + signal_; }
  // How the summary names what stopped the run.
  const char* InterruptedBy() const { return signal_ == SIGTERM ? "a termination request" : "Ctrl-C"; }

 private:
  void Redraw();
  void ClearLine();
  // Prints the boxes held while a file was in hand, leaving out those whose text `line` carries.
  void PrintHeld(const std::string& line);

  struct HeldBox {
    std::string text;   // as the box says it
    std::string shown;  // as it is printed: "[Title] text"
  };

  bool answerYes_;
  Verbosity verbosity_;
  bool tty_;
  bool lineShown_ = false;
  bool interrupted_ = false;
  int signal_ = SIGINT;
  bool expectName_ = false;
  bool json_ = false;
  std::vector<std::string> fileJson_;
  bool inFile_ = false;
  std::vector<HeldBox> held_;
  int count_ = 0;
  int index_ = 0;
  int done_ = 0;
  int filePercent_ = 0;
  std::string name_;
  std::chrono::steady_clock::time_point started_{};
  std::function<void()> onInterrupt_;
};

}  // namespace airfoldex::cli
