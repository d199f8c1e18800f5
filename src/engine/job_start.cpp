#include "engine/job_start.h"

#include <filesystem>

#include "engine/results_log.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"

namespace airfoldex {

namespace fs = std::filesystem;

std::string LogFolderPart(std::string_view logPath) {
  const auto pos = logPath.find_last_of(":\\/");
  if (pos == std::string_view::npos) return {};
  return std::string(logPath.substr(0, logPath[pos] == ':' ? pos + 1 : pos));
}

bool JobStarter::Refuse(StartResult& result, std::string_view title, std::string_view text,
                        MessageButtons buttons) {
  result.Refusal = std::string(text);
  ui_.ShowMessage(title, text, MessageIcon::None, buttons);
  return false;
}

std::string JobStarter::LogAmongTheSources() const {
  const fs::path log = UserPath(settings_.LogPath);
  const fs::path folder = log.parent_path().empty() ? fs::path(".") : log.parent_path();
  const fs::path source = UserPath(settings_.SourceFolder);
  const std::string name = PathUtf8(log.filename());
  if (SameFile(folder, source / "FAILED")) {
    return "The 'Results Log' " + name + " would be written into the FAILED folder of the sources.";
  }
  if (!SameFile(folder, source)) return {};
  // What a job reads there: audio files of every source system, a CSV list, the text replacements.
  for (const char* read : {".wav", ".mp3", ".daf", ".mts", ".csv"}) {
    if (EndsWithNoCase(name, read)) {
      return "The 'Results Log' " + name +
             " would be written into a file the job reads in the source folder.";
    }
  }
  if (EqualsNoCase(name, "MACRO.txt")) {
    return "The 'Results Log' " + name + " would be written into the text replacements of the source folder.";
  }
  return {};
}

StartResult JobStarter::OnConvertClick(int fromPosition, int toPosition) {
  StartResult result;
  settings_.AudioVault11Mode = false;

  // The log is a file in a folder that exists; a log path without a folder means the current
  // folder. An empty box, one of blanks only, or a folder is no log: nothing is created for it.
  const std::string logFolder = LogFolderPart(settings_.LogPath);
  std::error_code ec;
  const bool hasFolder = logFolder.empty() || logFolder == "/" ||
                         fs::is_directory(UserPath(logFolder.empty() ? "." : logFolder), ec);
  const bool isFileName =
      !TrimBlanks(settings_.LogPath).empty() && !fs::is_directory(UserPath(settings_.LogPath), ec);
  if (!hasFolder || !isFileName) {
    Refuse(result, "Log path incorrect", "Please enter a correct 'Results Log' path and filename.",
           MessageButtons::Ok);
    return result;
  }
  // The sources are only read: the log goes into none of them, nor into the FAILED copies.
  if (const std::string why = LogAmongTheSources(); !why.empty()) {
    Refuse(result, "Log path incorrect", why + "\rPlease enter a correct 'Results Log' path and filename.",
           MessageButtons::Ok);
    return result;
  }
  // A preview writes nothing: no log line, no setting.
  if (!settings_.DryRun) {
    // Separates this request's lines from the previous job's in the log.
    if (logFolder.empty() || !fs::is_regular_file(UserPath(logFolder), ec)) {
      AppendLogLine(UserPath(settings_.LogPath), "", ui_);
    }
    store_.WriteSetting(kSettingsSection, "FormatFrom", std::to_string(fromPosition));
    store_.WriteSetting(kSettingsSection, "FormatTo", std::to_string(toPosition));
  }

  const FormatCode from = SelectedCode(FormatList::From, fromPosition);
  const FormatCode to = SelectedCode(FormatList::To, toPosition);
  if (from == code::kNone) {
    Refuse(result, "Missing FROM format.", "You must pick a FROM format.", MessageButtons::Ok);
    return result;
  }
  if (to == code::kNone) {
    Refuse(result, "Missing TO format.", "You must pick a TO format.", MessageButtons::Ok);
    return result;
  }
  settings_.FromCode = from;
  settings_.ToCode = to;
  settings_.FromText = std::string(SelectedText(FormatList::From, fromPosition));
  settings_.ToText = std::string(SelectedText(FormatList::To, toPosition));

  if (IsSameFormatText(fromPosition, toPosition) && !settings_.GetDataFromFileName &&
      !settings_.UseFileNaming) {
    const auto answer =
        ui_.ShowMessage("Matching TO/FROM formats", "You haved picked the same TO and FROM formats.",
                        MessageIcon::None, MessageButtons::OkCancel);
    if (answer != MessageAnswer::Ok) {
      result.Refusal = "You haved picked the same TO and FROM formats.";
      return result;
    }
  }
  if (SourceSystemFor(from).needsEncoDatabase) {
    ui_.ShowEncoDatabaseDialog(settings_.EncoDatabasePath);
    if (!fs::is_regular_file(UserPath(settings_.EncoDatabasePath), ec)) {
      Refuse(result, "Enco Database", "Please try again. Database not found.", MessageButtons::OkCancel);
      return result;
    }
  }
  if (settings_.AutoIncrement && TrimBlanks(settings_.CutNumberTemplate).empty()) {
    Refuse(result, "Auto Increment",
           "Auto Increment must have a starting number.\rExample: MUS0001 or 000001.",
           MessageButtons::OkCancel);
    return result;
  }
  if (settings_.AutoIncrement && (settings_.RenameFileName || settings_.RenameCutId)) {
    Refuse(result, "Auto Increment", "Can't both RENAME and AUTO INCREMENT.\rPlease select one or the other.",
           MessageButtons::OkCancel);
    return result;
  }
  // The same folder by identity, not by its text: "sd" and "./sd/" are one folder, "CaseA" and
  // "casea" are two where the file system tells letter case apart. A destination inside the source
  // folder is allowed: the listing does not look into subfolders.
  if (SameFile(UserPath(settings_.SourceFolder), UserPath(settings_.DestinationFolder))) {
    Refuse(result, "Source/Destination Error",
           "Source Folder and Destination Folders can't be the same.\rPlease select two different folder.",
           MessageButtons::OkCancel);
    return result;
  }
  // The FAILED copies and the converted files would replace each other there.
  if (SameFile(UserPath(settings_.SourceFolder) / "FAILED", UserPath(settings_.DestinationFolder))) {
    Refuse(result, "Source/Destination Error",
           "The Destination Folder is the Source Folder's FAILED folder, where failed files are copied.\r"
           "Please select two different folder.",
           MessageButtons::OkCancel);
    return result;
  }
  settings_.AudioVault11Mode = IsAudioVault11(toPosition);

  if (caption_ != kConvertCaption) {
    // A job is running: this click is the Abort.
    job_.RequestAbort();
    caption_ = kConvertCaption;
    ui_.SetConvertCaption(caption_);
    ui_.LockInputs(false);
    result.AbortRequested = true;
  } else {
    ui_.SetFileProgress(0, 100);
    ui_.SetOverallProgress(0, 1);
    caption_ = kAbortCaption;
    ui_.SetConvertCaption(caption_);
    ui_.LockInputs(true);
    result.Outcome = job_.RunJob();
    result.Started = true;
    caption_ = kConvertCaption;
    ui_.SetConvertCaption(caption_);
    ui_.LockInputs(false);
  }
  if (settings_.Unattended) {
    result.ExitProgram = true;
    ui_.ExitProgram();
  }
  return result;
}

}  // namespace airfoldex
