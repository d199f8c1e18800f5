#pragma once

// The engine's one way to the person. The GUI, the command line and the tests each implement it,
// so every message text, title, icon and button set is testable as data. All text is UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostics.h"

namespace airfoldex {

enum class MessageIcon { None, Information, Exclamation, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What a destination holds (or, in a preview, would hold): its files and the values of its record
// as the target carries them (UTF-8).
struct WrittenRecord {
  std::vector<std::string> files;  // the destination's name, then its sidecars (names, no folder)
  std::string cut, title, artist;
  std::string intro, segue, length;  // minutes and seconds ("0:08", "3:12")
  std::string ending;                // "C" or "F"
  std::string startDate, endDate;
  std::string userDef;
  std::vector<std::string> sourceChunks;       // the source's chunks, in file order ("LIST/INFO")
  std::vector<std::string> destinationChunks;  // the destination's, in the order they are written
};

// What became of one listed file, for hosts that report each file (the command line).
struct FileReport {
  int index = 0;  // 1-based position in the listing
  int count = 0;  // files listed
  std::string name;
  enum class Result { Passed, Failed, Skipped } result = Result::Skipped;  // Skipped: the job was aborted
  std::string destination;  // the written file's name (report-only runs: the name it would have)
  std::string reason;       // why it failed
  // What the destination does not carry that the source had, or what was repaired on the way. A
  // passed file with warnings is "ok with warnings".
  std::vector<std::string> warnings;
  bool preview = false;                      // a dry run: nothing was written
  bool verified = false;                     // read back and found as meant
  WrittenRecord record;                      // for a passed file (and a failed one as far as it got)
  const Diagnostics* diagnostics = nullptr;  // what the readers and steps skipped or repaired
  Diagnostics notes;  // a copy of them, for a host that keeps the report after the file is done
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A modal message box; returns the button pressed.
  virtual MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                    MessageButtons buttons) = 0;
  // The status box of the main window.
  virtual void SetStatusText(std::string_view text) = 0;
  // The progress of the current file (copying its audio).
  virtual void SetFileProgress(int value, int maximum) = 0;
  // The progress of the job over its files.
  virtual void SetOverallProgress(int value, int maximum) = 0;
  // Lets the window handle pending events (repaints, the Abort click). The engine calls it
  // between steps and throttles calls inside long copies by time.
  virtual void YieldToUi() = 0;

  // The "Job Completed!" or "Job Aborted!" box at the end of a job. Hosts that print their own
  // summary leave it out.
  virtual void ShowJobSummary(std::string_view title, std::string_view text, MessageIcon icon) {
    ShowMessage(title, text, icon, MessageButtons::Ok);
  }
  // A box about the file in hand (its conversion failed): the design's title and text, the file
  // and the reason found. Hosts that show the file and the reason below the text, or let the person
  // silence such boxes for the rest of the job, do so here.
  virtual void ShowFileMessage(std::string_view title, std::string_view text, MessageIcon icon,
                               std::string_view /*file*/, std::string_view /*reason*/) {
    ShowMessage(title, text, icon, MessageButtons::Ok);
  }
  // "Please fill out the form.": which of the required boxes are empty, for a host that marks them.
  virtual void MarkEmptyBoxes(bool /*source*/, bool /*destination*/, bool /*log*/) {}
  // After each listed file: its outcome and why.
  virtual void FileFinished(const FileReport& /*report*/) {}

  // Labels and boxes that mirror the run; hosts without them ignore these.
  virtual void ShowSourceCount(int /*count*/) {}
  virtual void ShowCurrentIndex(int /*oneBased*/) {}
  virtual void ShowLogPath(std::string_view /*path*/) {}
  // The auto-increment template box, which counts up from file to file.
  virtual void ShowCutNumberTemplate(std::string_view /*cutTemplate*/) {}
  virtual void FocusSourceBox() {}

  // The main window's side of starting a job: its inputs are locked while a job runs and the
  // Convert button reads "&Abort" meanwhile.
  virtual void LockInputs(bool /*locked*/) {}
  virtual void SetConvertCaption(std::string_view /*caption*/) {}
  // The ENCO database dialog, shown modally; it may change the database path.
  virtual void ShowEncoDatabaseDialog(std::string& /*databasePath*/) {}
  // The field rules of a CSV metadata source, shown modally at the start of such a job; the person
  // may change them (and the dialog stores them) before the job reads its CSV file.
  virtual void ShowCsvFieldRulesDialog(std::array<int16_t, 9>& /*rules*/) {}
  // The window's Exit command: an unattended run closes the program after its job.
  virtual void ExitProgram() {}

  // The schedule timer: running while the window is idle, stopped by the scheduler for the
  // length of a run it started. A host without a scheduler keeps it "running".
  virtual bool ScheduleTimerEnabled() { return true; }
  virtual void StartScheduleTimer() {}
};

// Where the engine reads the local time of day from, so a test can fix it.
struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() = 0;
};

class SystemClock final : public Clock {
 public:
  LocalDateTime Now() override;
};

}  // namespace airfoldex
