#pragma once

// The conversion job driver: prepares a run, walks the listed source files through the fixed
// per-file pipeline (reset, acquisition, renaming, conversion, log values, outcome, FAILED copy)
// and ends with the totals.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/converted_state.h"
#include "engine/job_context.h"
#include "engine/mp3_prefetch.h"
#include "engine/results_log.h"
#include "engine/sources_ahead.h"
#include "engine/write_behind.h"

namespace airfoldex {

struct JobOutcome {
  enum class End {
    NotStarted,  // refused before the job began (empty form, missing named CSV file)
    Completed,
    Aborted,
  };
  End end = End::NotStarted;
  int Passed = 0;
  int Failed = 0;
  int Warned = 0;       // of the passed files, those with warnings
  int Verified = 0;     // of the passed files, those read back and found as meant
  int Unchanged = 0;    // sources left out as converted before and unchanged since ("only new")
  std::string Message;  // the refusal or the summary text
  // The summary's second line: how many passed files have warnings, how many were read back.
  std::string Details;
  // The job ended before its files because a question was answered No or an input is missing;
  // Refusal says which.
  bool Declined = false;
  std::string Refusal;
  // The job stopped before its last file because the destination cannot be written: why.
  std::string Stopped;
  // At least one line could not be written to the results log.
  bool LogWriteFailed = false;
  // What the job wrote could not all be flushed to the disk: what the system said.
  std::string FlushFailed;
};

class Job {
 public:
  Job(JobSettings& settings, Session& session, UserInterface& ui, SettingsStore& store, Clock& clock)
      : ctx_{settings, session, ui, store, clock} {}

  // Runs one job to its end.
  JobOutcome RunJob();

  // Asks the running job to stop; it ends after the current file's acquisition or after the file.
  void RequestAbort() { abort_ = true; }

  // How the jobs flush the destination's file system, instead of the system's own flush (for the
  // tests: a flush that fails). Empty when done; else what the system said.
  void FlushWith(std::function<std::string()> flush) { flushWith_ = std::move(flush); }

  // Fills the source listing with the files of the chosen source system; returns their count.
  int ListSourceFiles();
  const std::vector<std::string>& Listing() const { return listing_; }

 private:
  enum class Prep { Continue, ToJobEnd, Return };
  Prep Prepare(JobOutcome& outcome);
  Prep FindCsvMetadataFile(JobOutcome& outcome);
  bool LoadTextReplacements();
  bool LoadEncoDatabase(int& records);
  Prep SetUpRenaming();
  // Takes the sources converted into this destination before, and unchanged since, out of the
  // listing (counted in unchanged_).
  void LeaveOutUnchanged();
  // Lists the audio files of `folder` (named `relative` below the source), then of its subfolders
  // when the job takes them.
  void ListFolder(const std::filesystem::path& folder, const std::string& relative, int depth);
  void RenameDestination();
  // Why the current job cannot convert its files: a source system or an option not built.
  std::vector<std::string> NotAvailable() const;
  void ConvertFile(int index);
  // The source at each place of the listing, for the work ahead (none for what is no file).
  std::function<std::filesystem::path(std::size_t)> ListedSources() const;
  // Work ahead of the job: decoding MP3 sources on workers, opening WAV sources to be read.
  void StartDecodingAhead();
  void StartOpeningAhead();
  void StartWritingBehind();
  std::string FlushDestination();
  // Reads the written destination back; a mismatch fails the file.
  void VerifyWritten();
  void Convert();
  void EndJob(JobOutcome& outcome);

  JobContext ctx_;
  std::unique_ptr<ResultsLog> log_;  // open while the job runs
  std::vector<std::string> listing_;
  std::vector<std::string> notAFile_;  // for each listed name: what it is when it is no file
  std::atomic<bool> abort_{false};
  bool aborted_ = false;
  bool declined_ = false;
  std::string refusal_;
  std::string stopped_;
  std::filesystem::file_time_type started_{};
  bool logWriteFailed_ = false;
  int passed_ = 0;
  int failed_ = 0;
  int warned_ = 0;
  int verified_ = 0;
  int tracksNamed_ = 0;           // files named from their metadata in this job: the next track number
  ConvertedState converted_;      // what the destination was converted from ("only new")
  bool recordConverted_ = false;  // each passed file is noted in it
  int unchanged_ = 0;             // sources left out as unchanged since their conversion
  std::unique_ptr<Mp3Prefetch> prefetch_;       // MP3 sources decoding ahead, while the job runs
  std::unique_ptr<SourcesAhead> sourcesAhead_;  // WAV sources opened ahead, while the job runs
  std::unique_ptr<WrittenFilesFlush> flush_;    // the destination's file system, for the flushes
  std::unique_ptr<WriteBehind> writeBehind_;    // what was written goes to the disk, while the job runs
  std::string flushFailed_;                     // the first flush that failed: why
  std::function<std::string()> flushWith_;      // instead of flush_ (the tests)
};

}  // namespace airfoldex
