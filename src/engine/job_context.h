#pragma once

// What every step of a job works with, passed explicitly: the run's options, the session
// records, the person, the settings and the clock. Also the guard under which each operation of
// the pipeline runs.

#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/job_settings.h"
#include "engine/session.h"
#include "engine/systems.h"
#include "engine/user_interface.h"
#include "model/errors.h"
#include "model/time_text.h"
#include "naming/cut_numbering.h"
#include "naming/macros.h"
#include "settings/settings_store.h"
#include "sidecars/csv_metadata.h"
#include "sidecars/enco_database.h"

namespace airfoldex {

struct JobContext {
  JobContext(JobSettings& s, Session& se, UserInterface& u, SettingsStore& st, Clock& c)
      : settings(s), session(se), ui(u), store(st), clock(c) {}

  JobSettings& settings;
  Session& session;
  UserInterface& ui;
  SettingsStore& store;
  Clock& clock;
  // The tables a job loads at its start; they stay until the next job loads them again.
  EncoCutTable encoCuts;
  CsvRowTable csvRows;
  RenameList renames;
  TextReplacements macros;
  // The destination files this job wrote, so that a second file landing on a name already written
  // fails instead of replacing it.
  std::set<std::string> writtenNames;
  // Where each destination folder of this job lies as to the source (0 elsewhere, 1 the source
  // folder, 2 its FAILED folder): looked up once per folder and job, not for every file.
  std::map<std::string, int> folderPlaces;
  // The PlayItLive list as last read (its time and size): it is read again when it changed.
  std::filesystem::file_time_type csvReadTime{};
  uintmax_t csvReadSize = 0;
  int step = 0;  // the stage an error report shows ("Error Line:")
  // MP3 sources decoding ahead of the job, when it runs workers for them.
  class Mp3Prefetch* prefetch = nullptr;
  // WAV sources opened a few files ahead of the job, while they are read from the disk.
  class SourcesAhead* sourcesAhead = nullptr;
  // Reports about formats this build cannot read or write: shown once per job, and also when
  // Error Stops OFF silences the per-file boxes, so a person always learns why files fail.
  std::set<std::string> formatReportsShown;

  // The rows of the chosen source and target systems.
  const SourceSystem& source() const { return SourceSystemFor(settings.FromCode); }
  const TargetSystem& target() const { return TargetSystemFor(settings.ToCode); }

  // How the timer reader treats the current file's timers: the intro timers of a Myriad cart
  // chunk hold tenths until the destination assembly rebuilds them.
  TimerReadRules timerRules() const {
    return TimerReadRules{source().myriadTimers && !session.File.ExplicitTimers};
  }

  // The key under which a destination counts as written: the path as the file system compares it.
  static std::string WrittenKey(const std::filesystem::path& path) {
    std::string key = path.lexically_normal().string();
#ifdef _WIN32
    for (auto& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
#endif
    return key;
  }

  // The box about the file in hand: the design's title and text, with the file and the reason.
  void ShowFileMessage(std::string_view title, std::string_view text, std::string_view reason) {
    const auto& f = session.File;
    const std::string file = f.Subfolder.empty() ? f.FileName : f.Subfolder + "/" + f.FileName;
    ui.ShowFileMessage(title, text, MessageIcon::Critical, file, reason);
  }

  // Records what a step of the current file skipped or could not do.
  void Note(std::string code, std::string text) {
    session.FileDiagnostics.push_back(Diagnostic{std::move(code), "", 0, std::move(text)});
  }

  // Runs one operation as stage `stepNumber`. An error it raises ends that operation only: it is
  // noted for the file, reported with the stage number (unless Error Stops OFF) and the caller
  // goes on with the next operation. Returns false when the operation was cut short by an error.
  template <typename Op>
  bool Guard(int stepNumber, Op&& op) {
    step = stepNumber;
    try {
      op();
      return true;
    } catch (const ProcessError& e) {
      ReportProcessError(e.number(), e.what());
    } catch (const std::bad_alloc&) {
      ReportProcessError(errnum::kOutOfMemory, "Out of memory");
    } catch (const std::filesystem::filesystem_error& e) {
      ReportProcessError(errnum::kPathFileAccess, std::string("Path/File access error: ") + e.what());
    } catch (const std::exception& e) {
      ReportProcessError(errnum::kInvalidCall, e.what());
    } catch (...) {
      ReportProcessError(errnum::kInvalidCall, "Unexpected error");
    }
    return false;
  }

  // "Error Line:<step> Err#<number> <description>", title "Airfoldex-Process Error"; also noted
  // for the current file.
  void ReportProcessError(int number, std::string_view description);
};

}  // namespace airfoldex
