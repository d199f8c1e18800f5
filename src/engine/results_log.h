#pragma once

// The results log (one comma-separated line per file), the log values of a file, the FAILED
// folder, and the report of unexpected errors during a job.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/job_context.h"
#include "engine/user_interface.h"

namespace airfoldex {

// Appends CleanText(text) and CR LF to the log (created when missing). A write problem shows
// "Error:<n> <description>" titled "Airfoldex-Write Log Problem" and the job goes on.
// Returns false when the line could not be written.
bool AppendLogLine(const std::filesystem::path& logPath, std::string_view text, UserInterface& ui);

// Right after the conversion step of every target but the report: the ending from UserDef.
void SetLogEndingAfterConversion(Session& session);

// The results log of one job, held open from its first line to the end of the job, so that a line
// costs one write. Every line reaches the file before Append returns. A line that cannot be
// written is reported as AppendLogLine reports it, and the next line opens the file again.
class ResultsLog {
 public:
  explicit ResultsLog(std::filesystem::path path) : path_(std::move(path)) {}
  ~ResultsLog() { Close(); }
  ResultsLog(const ResultsLog&) = delete;
  ResultsLog& operator=(const ResultsLog&) = delete;

  bool Append(std::string_view text, UserInterface& ui);
  void Close();

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

// Intro, segue and length from the post timers, in seconds as decimal text; the length of the
// audio where the record has no end timer.
void LogTimesFromTimers(JobContext& ctx);

// Works out the file's intro, segue, length and ending for its log line, and the UserDef it shows.
void ComputeLogValues(JobContext& ctx);

// The file's SUCCESS or FAILED line; empty for a SUCCESS line when Log Failures Only is on. A record
// without CutID logs the source name without its extension as CutID; the record is not changed.
std::string BuildOutcomeLine(const JobContext& ctx, bool success);

// Why the current file failed, as its line and its report tell.
std::string FailureReasonOf(const Session& session);

// The destination of the current file as its report shows it: the files, the record's values as
// the log line has them (times in minutes and seconds), and the chunk lists.
WrittenRecord DescribeRecord(const JobContext& ctx);

// What the summary and the log say of a write the system reported failed while flushing the
// job's files to the disk: `reason` is the system's words.
std::string FlushFailureText(std::string_view reason);
// The log's line for it, after the job's file lines: "WARNING,<text>,<date and time>". The files'
// own lines said SUCCESS before the system reported the failure.
std::string FlushFailureLine(std::string_view reason, const LocalDateTime& now);

struct JobOutcome;
// The summary's line after the counts: the passed files with warnings, the files read back, a
// preview. Empty when there is nothing to add.
std::string SummaryDetails(const JobOutcome& outcome, const JobSettings& settings);

// Builds the outcome line and appends it to the log. False when a line was due and could not be
// written.
bool LogOutcome(JobContext& ctx, bool success, ResultsLog& log);

// Copies a failed source into <source folder>/FAILED, replacing a file of that name. True when
// copied; a failure is silent.
// Copies a failed source into the FAILED folder of its source folder, as a new file renamed into
// place: never written through a link, and a FAILED that is not a real folder gets nothing. Empty
// when copied, else why not.
std::string CopyToFailedFolder(const std::filesystem::path& sourceFolder, std::string_view fileName);

// Removes <source folder>/FAILED when it holds nothing.
void RemoveEmptyFailedFolder(const std::filesystem::path& sourceFolder);

// The local date and time in the general date form: "12/11/2026 12:08:49 PM"; midnight shows
// the date alone.
std::string GeneralDateText(const LocalDateTime& t);

}  // namespace airfoldex
