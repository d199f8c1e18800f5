#include "engine/job.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "engine/acquisition.h"
#include "engine/assembly.h"
#include "engine/results_log.h"
#include "engine/steps.h"
#include "engine/verify.h"
#include "engine/warnings.h"
#include "model/errors.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/text_codec.h"
#include "naming/file_naming.h"
#include "riff/wav.h"
#include "sidecars/daf_header.h"
#include "sidecars/enco_database.h"

namespace airfoldex {

namespace fs = std::filesystem;

LocalDateTime SystemClock::Now() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // SOURCE_DATE_EPOCH (seconds since 1970, UTC) fixes the time that logs and sidecars carry, so that
  // two runs over the same files write the same bytes (the reproducible-builds convention).
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  const long long epoch = fixed && *fixed ? std::strtoll(fixed, &end, 10) : -1;
  if (epoch >= 0 && end && *end == '\0') {
    now = static_cast<std::time_t>(epoch);
#ifdef _WIN32
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

bool Listable(SourceFiles files, std::string_view name) {
  switch (files) {
    case SourceFiles::Daf:
      return EndsWithNoCase(name, ".daf");
    case SourceFiles::Mp3:
      return EndsWithNoCase(name, ".mp3");
    case SourceFiles::WavAndMts:
      return EndsWithNoCase(name, ".wav") || EndsWithNoCase(name, ".mts");
    case SourceFiles::Wav:
      break;
  }
  return EndsWithNoCase(name, ".wav");
}

// What a source folder without a file for the chosen system holds, and which entries of "Convert
// From" would take it: "The folder holds 40 .mp3 files: "MP3" takes them.".
std::string WhatTheFolderHolds(const fs::path& folder, bool recursive) {
  std::map<std::string, int> byExtension;
  int files = 0, folders = 0;
  for (const auto& entry : ListEntriesSorted(folder)) {
    if (entry.notAFile == "a folder") {
      if (!EqualsNoCase(entry.name, "FAILED")) ++folders;
      continue;
    }
    if (!entry.notAFile.empty()) continue;
    ++files;
    const std::size_t dot = entry.name.rfind('.');
    if (dot != std::string::npos && dot > 0) ++byExtension[ToLowerAscii(entry.name.substr(dot))];
  }
  if (files == 0 && folders == 0) return "The folder is empty.";
  struct Taker {
    const char* extension;
    const char* entries;
  };
  static constexpr Taker kTakers[] = {
      {".wav", "\"CART\" and the other WAV entries take"},
      {".mp3", "\"MP3\" takes"},
      {".daf", "\"Maestro\" takes"},
      {".mts", "\"Use CSV file to populate Meta-Data\" takes"},
  };
  std::string text;
  for (const auto& taker : kTakers) {
    const auto it = byExtension.find(taker.extension);
    if (it == byExtension.end()) continue;
    text += (text.empty() ? "The folder holds " : "; ") + std::to_string(it->second) + " " + taker.extension +
            (it->second == 1 ? " file: " : " files: ") + taker.entries + (it->second == 1 ? " it" : " them");
  }
  if (text.empty() && files > 0) {
    text = "The folder holds " + std::to_string(files) + (files == 1 ? " file" : " files") +
           ", none of them audio that a system of this program reads";
  }
  if (folders > 0) {
    text += (text.empty() ? "The folder holds " : ", and ") + std::to_string(folders) +
            (folders == 1 ? " subfolder" : " subfolders");
    if (!recursive) text += " (\"Include Subfolders\" takes their files)";
  }
  return text + ".";
}

// A file name from data in the destination folder: as UTF-8, made safe, ".wav" ended.
// An empty name (no cut number, an empty rename) leaves the file its own: ".wav" alone would be a
// hidden file that every other such item collides with.
fs::path NamedInFolder(const fs::path& destination, std::string_view utf8Name) {
  const std::string name = SafeFileName(TrimBlanks(utf8Name));
  if (name.empty()) return destination;
  return destination.parent_path() / Utf8Path(name + ".wav");
}

}  // namespace

void Job::ListFolder(const fs::path& folder, const std::string& relative, int depth) {
  const auto& settings = ctx_.settings;
  const auto entries = ListEntriesSorted(folder);
  // Entries that look like audio but are no files (a folder named x.wav, a dangling link, a
  // named pipe) are listed too, so that each gets a line that says what it is.
  for (const auto& entry : entries) {
    if (!Listable(ctx_.source().files, entry.name)) continue;
    listing_.push_back(relative.empty() ? entry.name : relative + "/" + entry.name);
    notAFile_.push_back(entry.notAFile);
  }
  if (!settings.Recursive || depth >= 32) return;
  // The subfolders, in name order: never a FAILED folder, nor the destination (which may lie inside
  // the source), nor a folder reached through a link (a loop, or a folder outside the source).
  const fs::path destination = UserPath(settings.DestinationFolder);
  for (const auto& entry : entries) {
    const fs::path path = folder / Utf8Path(entry.name);
    std::error_code ec;
    if (entry.notAFile != "a folder" || fs::is_symlink(path, ec) || EqualsNoCase(entry.name, "FAILED"))
      continue;
    if (SameFile(path, destination)) continue;
    ListFolder(path, relative.empty() ? entry.name : relative + "/" + entry.name, depth + 1);
  }
}

int Job::ListSourceFiles() {
  listing_.clear();
  notAFile_.clear();
  const auto& settings = ctx_.settings;
  if (!settings.SourceFolder.empty()) ListFolder(UserPath(settings.SourceFolder), "", 0);
  ctx_.ui.ShowSourceCount(static_cast<int>(listing_.size()));
  return static_cast<int>(listing_.size());
}

Job::Prep Job::FindCsvMetadataFile(JobOutcome& outcome) {
  auto& settings = ctx_.settings;
  settings.CsvMetadataFile.clear();
  for (const auto& name : ListFilesSorted(UserPath(settings.SourceFolder))) {
    if (EndsWithNoCase(name, ".csv")) {
      settings.CsvMetadataFile = name;
      break;
    }
  }
  if (TrimBlanks(settings.CsvMetadataFile).empty()) {
    refusal_ = "CSV file not found in the source folder.";
    ctx_.ui.ShowMessage("Airfoldex", refusal_, MessageIcon::None, MessageButtons::Ok);
    declined_ = true;
    return Prep::ToJobEnd;
  }
  settings.CsvPrefix = settings.CsvMetadataFile.substr(0, 3);
  std::error_code ec;
  if (!fs::exists(UserPath(settings.SourceFolder) / Utf8Path(settings.CsvMetadataFile), ec)) {
    outcome.Message = "Input CSV file must be named " + settings.CsvPrefix + ".csv";
    ctx_.ui.ShowMessage("File not found!", outcome.Message, MessageIcon::None, MessageButtons::Ok);
    return Prep::Return;
  }
  // A PlayItLive list ("...pil.csv") is read again for a file when it changed since it was last
  // read; any other list is read once, here. A list that cannot be read ends the job: without it
  // every file would fail as missing from it.
  settings.PilCsvMode = ToLowerAscii(settings.CsvMetadataFile).find("pil.csv") != std::string::npos;
  ctx_.ui.SetStatusText(settings.PilCsvMode ? "Loading PIL CSV file into memory. Please wait..."
                                            : "Loading CSV file into memory. Please wait...");
  ctx_.ui.YieldToUi();
  const fs::path csv = UserPath(settings.SourceFolder) / Utf8Path(settings.CsvMetadataFile);
  const CsvLoadResult loaded = LoadCsvFile(csv, settings.PilCsvMode ? CsvLayout::Pil : CsvLayout::Metadata,
                                           settings.CsvPrefix, ctx_.csvRows);
  ctx_.ui.SetStatusText("Idle...");
  if (!loaded.ok) {
    refusal_ = "The CSV file " + settings.CsvMetadataFile + " cannot be read (" + loaded.error + ").";
    ctx_.ui.ShowMessage("Airfoldex", refusal_, MessageIcon::Critical, MessageButtons::Ok);
    declined_ = true;
    return Prep::ToJobEnd;
  }
  ctx_.csvReadTime = fs::last_write_time(csv, ec);
  ctx_.csvReadSize = fs::file_size(csv, ec);
  return Prep::Continue;
}

// The stages below belong to formats and naming rules that are not part of this build yet. Each
// reports that it found nothing, which is what the job does when the input is absent.

bool Job::LoadTextReplacements() {
  const fs::path folder = UserPath(ctx_.settings.SourceFolder);
  ctx_.store.SetMacroFolder(folder);
  if (!ctx_.settings.TextReplacementEntries.empty()) {
    ctx_.macros = TextReplacements{};
    ctx_.macros.entries = ctx_.settings.TextReplacementEntries;
    return true;
  }
  std::error_code ec;
  if (!fs::is_regular_file(FindCaseInsensitive(folder, "MACRO.txt"), ec)) return false;
  ctx_.macros = ReadTextReplacements(ctx_.store);
  return true;
}

bool Job::LoadEncoDatabase(int& records) {
  auto& settings = ctx_.settings;
  auto& ui = ctx_.ui;
  // The database is exported once per destination folder: a dbf.csv already there stays as it is.
  // Anything of that name counts, a link included: the export is a new file, never written through
  // a link to somewhere else.
  const fs::path csvPath = UserPath(settings.DestinationFolder) / "dbf.csv";
  std::error_code ec;
  const bool writeCsv = !settings.DryRun && !fs::exists(fs::symlink_status(csvPath, ec));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> csv(nullptr, &std::fclose);
  bool csvFailed = false;
  const auto append = [&](std::string_view line) {
    if (csvFailed) return;
    errno = 0;
    if (!csv) csv.reset(CreateNewFile(csvPath));
    const std::string text = std::string(line) + "\r\n";
    if (csv && std::fwrite(text.data(), 1, text.size(), csv.get()) == text.size() &&
        std::fflush(csv.get()) == 0)
      return;
    // Told once: the rows that follow would fail the same way.
    csvFailed = true;
    ui.ShowMessage("Airfoldex-Write DBF Problem",
                   "Error:" + std::to_string(errnum::kPathFileAccess) + " " +
                       (errno != 0 ? std::strerror(errno) : "cannot write " + csvPath.string()),
                   MessageIcon::Critical, MessageButtons::Ok);
  };
  EncoExport out;
  if (writeCsv) {
    out.begin = [&] { append(kDbfCsvHeader); };
    out.row = [&](const EncoRow& row) { append(DbfCsvLine(row)); };
  }
  const EncoLoadResult loaded =
      airfoldex::LoadEncoDatabase(UserPath(settings.EncoDatabasePath), ctx_.encoCuts, out);
  records = static_cast<int>(ctx_.encoCuts.size());
  if (!loaded.ok) {
    // Every file then keeps its own cart chunk or the defaults: the person learns why.
    ui.ShowMessage("Enco Database", "The ENCO database could not be read: " + loaded.error + ".",
                   MessageIcon::Critical, MessageButtons::Ok);
  } else if (!loaded.warning.empty()) {
    ui.ShowMessage("Enco Database", "The ENCO database is incomplete: " + loaded.warning + ".",
                   MessageIcon::Exclamation, MessageButtons::Ok);
  }
  return loaded.ok;
}

void Job::LeaveOutUnchanged() {
  const auto& settings = ctx_.settings;
  const fs::path destination = UserPath(settings.DestinationFolder);
  std::error_code ec;
  std::string error;
  if (!fs::is_directory(destination, ec)) {
    converted_.StartEmpty(destination);
  } else if (!converted_.Load(destination, &error, settings.DryRun)) {
    // Converting everything again is safe; leaving out what may be new is not.
    ctx_.ui.ShowMessage("Airfoldex", error + "\r\nEvery file is converted.", MessageIcon::Exclamation,
                        MessageButtons::Ok);
    return;
  }
  recordConverted_ = !settings.DryRun && ctx_.target().writesFile;
  const fs::path source = UserPath(settings.SourceFolder);
  std::vector<std::string> listing, notAFile;
  for (std::size_t i = 0; i < listing_.size(); ++i) {
    if (notAFile_[i].empty() && converted_.Unchanged(source / Utf8Path(listing_[i]))) {
      ++unchanged_;
      continue;
    }
    listing.push_back(std::move(listing_[i]));
    notAFile.push_back(std::move(notAFile_[i]));
  }
  listing_ = std::move(listing);
  notAFile_ = std::move(notAFile);
}

Job::Prep Job::SetUpRenaming() {
  auto& settings = ctx_.settings;
  auto& ui = ctx_.ui;
  settings.RenameActive = false;
  ctx_.renames.Clear();
  if (!settings.RenameCutId && !settings.RenameFileName && !settings.AutoIncrement) return Prep::Continue;
  const auto missing = [&](std::string text) {
    refusal_ = std::move(text);
    ui.ShowMessage("Missing Input", refusal_, MessageIcon::None, MessageButtons::Ok);
    declined_ = true;
    return Prep::ToJobEnd;
  };
  if (settings.AutoIncrement) {
    if (TrimBlanks(settings.CutNumberTemplate).empty())
      return missing("You must enter an 'AutoIncrement' number.");
    settings.RenameActive = true;
    return Prep::Continue;
  }
  if (TrimBlanks(settings.RenameListPath).empty()) return missing("Please designate a CSV File for renames.");
  const RenameListLoad loaded = LoadRenameList(UserPath(settings.RenameListPath), ctx_.renames);
  ui.YieldToUi();
  if (!loaded.ok) {
    // The job goes on without the list: every file keeps its name and cut number.
    ui.ShowMessage("Airfoldex", "Trouble with the CutID rename file (CSV).\r" + loaded.error,
                   MessageIcon::None, MessageButtons::Ok);
  }
  settings.RenameActive = ctx_.renames.count() != 0;
  return Prep::Continue;
}

namespace {

// Names the destination from the fields; an item whose chosen fields are all empty keeps its name
// (and takes no track number). True when the name came from the fields.
bool NameFromFields(fs::path& dest, const NamingFields& fields, const NamingRules& rules) {
  const std::string name = BuildDestinationName(fields, rules);
  if (name.empty()) return false;
  dest = dest.parent_path() / Utf8Path(name);
  return true;
}

}  // namespace

void Job::RenameDestination() {
  auto& s = ctx_.session;
  auto& settings = ctx_.settings;
  fs::path& dest = s.File.DestinationPath;
  if (settings.UseFileNaming || settings.RenameActive) {
    if (settings.AutoIncrement) {
      // The template names this file; the next one gets the template counted up.
      const std::string cut = settings.CutNumberTemplate;
      dest = NamedInFolder(dest, cut);
      SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(cut));
      const std::string cart =
          ToUpperAscii(ReplaceAll(cut.size() > 4 ? cut.substr(cut.size() - 4) : cut, ".wav", ""));
      SetFixedText(s.Scot.CartNumber, Utf8ToCp1252(cart));
      settings.CutNumberTemplate = NextCutNumber(cut);
      if (!settings.DryRun) {
        ctx_.store.WriteSetting(kSettingsSection, "AutoInc", settings.CutNumberTemplate);
        ctx_.ui.ShowCutNumberTemplate(settings.CutNumberTemplate);
      }
    } else if (settings.RenameCutId || settings.RenameFileName) {
      if (const std::size_t i = ctx_.renames.Find(s.File.BaseKey)) {
        const RenameEntry& entry = ctx_.renames.entry(i);
        if (settings.RenameCutId) {
          SetFixedTextNulPadded(s.Cart.CutID, Utf8ToCp1252(entry.CutId));
          SetFixedText(s.Scot.CartNumber, Utf8ToCp1252(entry.CutId));
        }
        if (settings.RenameFileName) dest = NamedInFolder(dest, entry.Rename);
      }
    } else if (settings.UseFileNaming) {
      // Named from the record where a reader filled it (a cart chunk without timers counts: its
      // texts stay in the record), else from the scot chunk; a file whose metadata is only the
      // default record keeps its name.
      const auto& f = s.Flags;
      if (f.CartFound || s.CartChunk || f.ListFound || f.XmldatRead || s.File.RecordBuilt) {
        NamingFields fields = RecordNamingFields(s.Cart, s.Format, ctx_.timerRules());
        fields.track = tracksNamed_ + 1;
        if (NameFromFields(dest, fields, settings.DestinationNaming)) ++tracksNamed_;
        s.Flags.XmldatRead = false;
      } else if (f.ScotFound) {
        NamingFields fields;
        fields.artist = CleanText(s.Scot.Artist);
        fields.title = CleanText(s.Scot.Title);
        fields.cutId = CleanText(s.Scot.CartNumber);
        fields.introSeconds = ReadNumberPrefix(s.Scot.IntroSeconds.view());
        fields.lengthSeconds = s.Source ? ProbeWavDuration(*s.Source) : 0;
        fields.segueSeconds = s.Scot.SegueStartTenths / 10.0;
        if (fields.segueSeconds == 0) fields.segueSeconds = fields.lengthSeconds;
        fields.fade = s.Scot.Ending == 'F';
        fields.track = tracksNamed_ + 1;
        if (NameFromFields(dest, fields, settings.DestinationNaming)) ++tracksNamed_;
      }
    }
  }
  if (settings.UseCutIdForFileName) dest = NamedInFolder(dest, Cp1252ToUtf8(CleanText(s.Cart.CutID)));
}

std::vector<std::string> Job::NotAvailable() const {
  const auto& settings = ctx_.settings;
  std::vector<std::string> missing;
  if (!IsAvailable(FormatList::From, settings.FromCode, settings.FromText)) {
    missing.push_back("Reading \"" + settings.FromText + "\" sources is not available in this version.");
  }
  return missing;
}

Job::Prep Job::Prepare(JobOutcome& outcome) {
  auto& settings = ctx_.settings;
  auto& ui = ctx_.ui;

  // A CSV metadata source: the person sees the field rules first (no one does in a scripted run).
  // A preview shows what the stored rules give; the dialog would store what it changes.
  if (ctx_.source().needsCsvFile && !settings.Unattended && !settings.DryRun) {
    ui.ShowCsvFieldRulesDialog(settings.CsvFieldRules);
  }

  // Step 1: the form.
  ctx_.step = 1;
  if (TrimBlanks(settings.LogPath).empty() || TrimBlanks(settings.SourceFolder).empty() ||
      TrimBlanks(settings.DestinationFolder).empty()) {
    outcome.Message = "Please fill out the form.";
    ui.MarkEmptyBoxes(TrimBlanks(settings.SourceFolder).empty(),
                      TrimBlanks(settings.DestinationFolder).empty(), TrimBlanks(settings.LogPath).empty());
    ui.ShowMessage("Airfoldex", outcome.Message, MessageIcon::None, MessageButtons::Ok);
    ui.FocusSourceBox();
    return Prep::Return;
  }

  // Step 2: each operation of the preparation runs on its own, so an error in one of them is
  // reported and the next one still runs.
  Prep result = Prep::Continue;
  ctx_.Guard(2, [&] {
    settings.PilCsvMode = false;
    ListSourceFiles();
  });
  ctx_.Guard(2, [&] { settings.MacrosLoaded = LoadTextReplacements(); });
  if (ctx_.source().needsCsvFile) {
    ctx_.Guard(2, [&] { result = FindCsvMetadataFile(outcome); });
    if (result != Prep::Continue) return result;
  }

  // A run that was killed leaves its temporary files behind (in the destination, and a FAILED copy
  // in the making); those no run holds are removed before this one starts, whether it finds work
  // or not.
  if (!settings.DryRun) {
    ctx_.Guard(2, [&] {
      RemoveStaleTemporaries(UserPath(settings.DestinationFolder), started_);
      RemoveStaleTemporaries(UserPath(settings.SourceFolder) / "FAILED", started_);
    });
  }

  // Only what is new: sources converted into this destination before, and unchanged since, are
  // left out.
  unchanged_ = 0;
  recordConverted_ = false;
  if (settings.OnlyNew) {
    ctx_.Guard(2, [&] { LeaveOutUnchanged(); });
    ui.ShowSourceCount(static_cast<int>(listing_.size()));  // what this job converts
  }
  if (listing_.empty() && unchanged_ > 0) return Prep::ToJobEnd;  // the summary says how many

  if (listing_.empty()) {
    // A source folder that is not there is a request that cannot run (as the command line refuses
    // it), not a run that found nothing to do.
    std::error_code ec;
    const bool folderThere = fs::is_directory(UserPath(settings.SourceFolder), ec);
    ctx_.Guard(2, [&] {
      // Below the message: what the folder does hold, and which entry would take it.
      std::string text = "No audio files were found in the SOURCE folder.";
      if (folderThere)
        text += "\r\n" + WhatTheFolderHolds(UserPath(settings.SourceFolder), settings.Recursive);
      ui.ShowMessage("Airfoldex", text, MessageIcon::None, MessageButtons::Ok);
    });
    if (!folderThere) {
      refusal_ = "No audio files were found in the SOURCE folder.";
      declined_ = true;
    }
    return Prep::ToJobEnd;
  }

  const fs::path dest = UserPath(settings.DestinationFolder);
  std::error_code ec;
  if (!fs::is_directory(dest, ec) && !settings.DryRun) {
    MessageAnswer answer = MessageAnswer::No;
    ctx_.Guard(2, [&] {
      answer =
          ui.ShowMessage("Airfoldex", "Destination folder does not exist.\r\nDo you want me to create it?",
                         MessageIcon::None, MessageButtons::YesNo);
    });
    if (answer != MessageAnswer::Yes) {
      refusal_ = "Destination folder does not exist.";
      declined_ = true;
      return Prep::ToJobEnd;
    }
    fs::create_directories(dest, ec);  // an error here shows up as failed files
  }

  if (TrimBlanks(settings.LogPath).empty() && !settings.DryRun) {
    ctx_.Guard(2, [&] {
      settings.LogPath = PathUtf8(dest / "LogFile.txt");
      ui.ShowLogPath(settings.LogPath);
      ctx_.store.WriteSetting(kSettingsSection, "Log", settings.LogPath);
    });
  }
  settings.EncoLoaded = false;
  if (ctx_.source().needsEncoDatabase) {
    ctx_.Guard(2, [&] {
      ui.SetStatusText("Reading ENCO database. Please wait...");
      ui.YieldToUi();
      int records = 0;
      settings.EncoLoaded = LoadEncoDatabase(records);
      ui.SetStatusText("Reading ENCO database. Records Read: " + std::to_string(records));
      ui.YieldToUi();
    });
  }
  ctx_.Guard(2, [&] { result = SetUpRenaming(); });
  if (result != Prep::Continue) {
    declined_ = true;
    return result;
  }

  ctx_.Guard(3, [&] {
    // The overall bar counts the files done out of all of them: full only when the last is done.
    if (!listing_.empty()) ui.SetOverallProgress(0, static_cast<int>(listing_.size()));
  });
  ctx_.Guard(4, [&] {
    passed_ = 0;
    failed_ = 0;
  });
  return Prep::Continue;
}

void Job::Convert() {
  auto& s = ctx_.session;
  // A conversion interrupted by an error counts as failed.
  s.File.FileResult = false;
  s.File.FileResultSet = true;

  if (!ctx_.target().writesFile) {
    // The report is the log line: nothing is written, and the log values come from the record.
    s.File.FileResult = true;
    s.File.RecordBuilt = true;
    if (const FileStep report = ctx_.source().report) report(ctx_);
    return;
  }
  const FileStep convert = ctx_.source().convert;
  if (!convert) {
    throw ProcessError(errnum::kFormatNotAvailable, "Converting \"" + ctx_.settings.FromText +
                                                        "\" sources is not available in this version.");
  }
  convert(ctx_);
}

// The text replacements of MACRO.txt, on the whole destination path: the person who wrote them
// may move files into another folder on purpose.
bool ApplyTextReplacementsToDestination(JobContext& ctx) {
  if (!ctx.settings.MacrosLoaded) return true;
  auto& dest = ctx.session.File.DestinationPath;
  dest = Utf8Path(ApplyTextReplacements(PathUtf8(dest), ctx.macros));
  // Into another folder, but never among the sources.
  return !DestinationInSourceFolder(ctx, dest);
}

void ConvertWav(JobContext& ctx) {
  auto& s = ctx.session;
  if (!ApplyTextReplacementsToDestination(ctx)) {
    s.File.FileResult = false;
    return;
  }
  std::string dest = PathUtf8(s.File.DestinationPath);
  if (EndsWithNoCase(dest, ".mts")) {
    dest = ReplaceAll(ReplaceAll(std::move(dest), ".mts", ".wav"), ".MTS", ".wav");
    s.File.DestinationPath = Utf8Path(dest);
  }
  s.File.FileResult = AssembleDestination(ctx, s.File.SourcePath, s.File.DestinationPath) == -1;
}

void ConvertWavWithId3(JobContext& ctx) {
  auto& s = ctx.session;
  AcquireLate(ctx);
  ctx.ui.YieldToUi();
  s.File.FileResult = AssembleDestination(ctx, s.File.SourcePath, s.File.DestinationPath) == -1;
}

void Job::ConvertFile(int index) {
  auto& s = ctx_.session;
  auto& settings = ctx_.settings;
  auto& ui = ctx_.ui;

  s.BeginFile();
  abort_ = false;
  const std::string& name = listing_[static_cast<std::size_t>(index)];
  ui.ShowCurrentIndex(index + 1);
  ui.SetStatusText(name);
  ctx_.Guard(4, [&] {
    // A name listed from a subfolder ("a/b/x.wav") keeps that folder on both sides; the readers
    // see the file name alone.
    const std::size_t slash = name.rfind('/');
    s.File.Subfolder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    s.File.FileName = slash == std::string::npos ? name : name.substr(slash + 1);
    s.File.BaseKey = BaseKeyOf(s.File.FileName);
    s.File.SourcePath = UserPath(settings.SourceFolder) / Utf8Path(name);
    s.File.Place = static_cast<std::size_t>(index);
    s.File.DestinationPath = UserPath(settings.DestinationFolder) / Utf8Path(name);
    if (!s.File.Subfolder.empty() && !settings.DryRun) {
      std::error_code ec;
      fs::create_directories(s.File.DestinationPath.parent_path(), ec);  // a failure fails the write
    }
    // Records without a cut number of their own take the name's.
    s.NoteOrigin("cut", PathUtf8(Utf8Path(s.File.FileName).stem()));
  });

  // A source system or an option that this version lacks fails every file with a report that
  // names it (shown once per job).
  const std::vector<std::string> missing = NotAvailable();
  const std::string& notAFile = notAFile_[static_cast<std::size_t>(index)];
  if (!notAFile.empty()) {
    s.File.FailureReason = "not a regular file but " + notAFile;
    s.File.FileResult = false;
    s.File.FileResultSet = true;
  } else if (!missing.empty()) {
    for (const auto& what : missing) {
      ctx_.Guard(5, [&] { throw ProcessError(errnum::kFormatNotAvailable, what); });
    }
    s.File.FailureReason = missing.front();
    s.File.FileResult = false;
    s.File.FileResultSet = true;
  } else {
    AcquireSource(ctx_);
  }
  const bool acquisitionFailed = s.File.FileResultSet && !s.File.FileResult;

  FileReport report;
  report.index = index + 1;
  report.count = static_cast<int>(listing_.size());
  report.name = name;
  report.diagnostics = &s.FileDiagnostics;

  if (!acquisitionFailed) {
    ctx_.step = 16;
    if (abort_) {
      // Neither passed nor failed.
      s.Source.reset();
      report.result = FileReport::Result::Skipped;
      ui.FileFinished(report);
      return;
    }
    ctx_.Guard(17, [&] { RenameDestination(); });
    ctx_.Guard(18, [&] { Convert(); });
    if (ctx_.target().writesFile) ctx_.Guard(18, [&] { SetLogEndingAfterConversion(s); });
    if (s.File.FileResult && settings.Verify && !settings.DryRun && CanVerify(settings.ToCode)) {
      ctx_.Guard(18, [&] { VerifyWritten(); });
    }
  }

  ctx_.Guard(19, [&] { ComputeLogValues(ctx_); });

  if (s.File.FileResult) {
    // Counted before the log line, so a problem with the line cannot lose the file from the totals.
    ++passed_;
    if (!FileWarnings(s).empty()) ++warned_;
    if (recordConverted_) ctx_.Guard(20, [&] { converted_.Record(s.File.SourcePath); });
    if (s.File.Verified) ++verified_;
    ctx_.Guard(20, [&] {
      ui.SetStatusText("Conversion of " + name + " was Successful.");
      ui.YieldToUi();
      if (!settings.DryRun && !LogOutcome(ctx_, true, *log_)) logWriteFailed_ = true;
    });
  } else {
    ++failed_;
    s.File.CopyToFailed = notAFile.empty() && !settings.DryRun;  // there is nothing to copy
    ctx_.Guard(21, [&] {
      ui.SetStatusText("Couldn't convert file!");
      if (!settings.DryRun && !LogOutcome(ctx_, false, *log_)) logWriteFailed_ = true;
    });
  }
  // A destination that cannot be written is no fault of the source: it is not copied, and the job
  // stops here, since every file after it would fail the same way.
  if (!s.File.DestinationFault.empty()) {
    s.File.CopyToFailed = false;
    stopped_ = "The destination cannot be written (" + s.File.DestinationFault + ").\r\nThe job stops.";
    ui.ShowMessage("Airfoldex", stopped_, MessageIcon::Critical, MessageButtons::Ok);
    abort_ = true;
  }
  ctx_.Guard(21, [&] {
    if (!s.File.CopyToFailed) return;
    // The FAILED folder of the source's own folder, a subfolder's included.
    const fs::path folder = UserPath(settings.SourceFolder) / Utf8Path(s.File.Subfolder);
    if (const std::string why = CopyToFailedFolder(folder, s.File.FileName); !why.empty()) {
      ctx_.Note("failed-copy", why);
    }
  });

  s.Source.reset();  // the file is done with: nothing holds it open between files or after the job
  report.result = s.File.FileResult ? FileReport::Result::Passed : FileReport::Result::Failed;
  report.destination = PathUtf8(s.File.DestinationPath.filename());
  if (!s.File.FileResult) {
    report.reason = FailureReasonOf(s);
    s.File.WrittenFiles.clear();  // a failed write leaves nothing under the names it was to take
  }
  report.warnings = FileWarnings(s);
  report.preview = settings.DryRun;
  report.verified = s.File.Verified;
  ctx_.Guard(21, [&] { report.record = DescribeRecord(ctx_); });
  ui.FileFinished(report);
}

void Job::VerifyWritten() {
  auto& s = ctx_.session;
  const fs::path written = s.File.WrittenFiles.empty() ? s.File.DestinationPath : s.File.WrittenFiles.front();
  const std::vector<std::string> findings = VerifyDestination(ctx_, written);
  if (findings.empty()) {
    s.File.Verified = true;
    return;
  }
  // A destination that does not hold what was meant is not left for the importing system: it
  // and its sidecars go, and the file fails with what was found.
  std::string reason = "read back, the destination differs: ";
  for (std::size_t i = 0; i < findings.size(); ++i) reason += (i ? "; " : "") + findings[i];
  std::error_code ec;
  for (const auto& f : s.File.WrittenFiles) fs::remove(f, ec);
  s.File.WrittenFiles.clear();
  reason += " (the written files were removed)";
  for (const auto& f : findings) ctx_.Note("verify", f);
  s.File.FailureReason = reason;
  s.File.FileResult = false;
}

void Job::EndJob(JobOutcome& outcome) {
  auto& settings = ctx_.settings;
  auto& ui = ctx_.ui;
  ctx_.Guard(22, [&] {
    if (settings.DryRun) return;  // a preview leaves no trace
    // What the log calls a success is on the disk before the summary says so; a write the system
    // failed, now or while the job ran, is said with the summary and in the log, whose lines for
    // the files came before it.
    if (flush_ && passed_ > 0) {
      const std::string failed = FlushDestination();
      if (flushFailed_.empty()) flushFailed_ = failed;
    }
    if (!flushFailed_.empty() && passed_ > 0 &&
        !log_->Append(FlushFailureLine(flushFailed_, ctx_.clock.Now()), ui)) {
      logWriteFailed_ = true;
    }
    if (!log_->Append("", ui)) logWriteFailed_ = true;
    RemoveEmptyFailedFolder(UserPath(settings.SourceFolder));
  });
  flush_.reset();
  // Nothing passed: no written file to check.
  if (passed_ == 0) flushFailed_.clear();

  const std::string counts =
      "Files Passed: " + std::to_string(passed_) + " Failures: " + std::to_string(failed_);
  outcome.end = aborted_ ? JobOutcome::End::Aborted : JobOutcome::End::Completed;
  outcome.Passed = passed_;
  outcome.LogWriteFailed = logWriteFailed_;
  outcome.FlushFailed = flushFailed_;
  outcome.Failed = failed_;
  outcome.Warned = warned_;
  outcome.Verified = verified_;
  outcome.Unchanged = unchanged_;
  outcome.Message = (aborted_ ? "Job Aborted! " : "Job Completed! ") + counts;
  outcome.Details = SummaryDetails(outcome, settings);
  const std::string summary =
      outcome.Details.empty() ? outcome.Message : outcome.Message + "\r\n" + outcome.Details;

  if (ui.ScheduleTimerEnabled()) {
    if (aborted_) {
      ctx_.Guard(24, [&] {
        if (!settings.Unattended) {
          ui.ShowJobSummary("Airfoldex", summary, MessageIcon::Exclamation);
        }
      });
      ctx_.Guard(25, [&] {
        // The bars stay where the job stopped, and the status says that it stopped and where.
        const int total = static_cast<int>(listing_.size());
        const int done = passed_ + failed_;
        ui.SetOverallProgress(done, std::max(total, 1));
        ui.SetStatusText("Job aborted after " + std::to_string(done) + " of " + std::to_string(total) +
                         " files. Passed: " + std::to_string(passed_) + " Fail: " + std::to_string(failed_));
      });
    } else {
      ctx_.Guard(23, [&] {
        if (!settings.Unattended) {
          ui.ShowJobSummary("Airfoldex", summary,
                            flushFailed_.empty() ? MessageIcon::None : MessageIcon::Exclamation);
        }
        // Every file is done: both bars are full.
        ui.SetFileProgress(1, 1);
        ui.SetOverallProgress(1, 1);
        ui.SetStatusText("Conversion(s) completed. Passed: " + std::to_string(passed_) +
                         " Fail: " + std::to_string(failed_));
      });
    }
  } else {
    // The scheduler stopped its timer for this run; it runs again from here. No box: the status
    // line says what the person must know.
    if (!flushFailed_.empty()) {
      ctx_.Guard(23, [&] { ui.SetStatusText(outcome.Message + ": " + outcome.Details); });
    }
    ui.StartScheduleTimer();
  }
}

std::function<fs::path(std::size_t)> Job::ListedSources() const {
  // The listing stays as it is while the job runs: the workers read it as the job does.
  return [this, folder = UserPath(ctx_.settings.SourceFolder)](std::size_t place) {
    return notAFile_[place].empty() ? folder / Utf8Path(listing_[place]) : fs::path();
  };
}

void Job::StartDecodingAhead() {
  const auto& settings = ctx_.settings;
  const int workers = settings.WorkersAhead > 0 ? settings.WorkersAhead : Mp3Prefetch::DefaultWorkers();
  const SourceFiles files = ctx_.source().files;
  // A target that writes no file (the report) never takes a decoding.
  if ((files != SourceFiles::Mp3 && files != SourceFiles::Daf) || !ctx_.target().writesFile || workers <= 1 ||
      listing_.size() < 2)
    return;
  // Our temporaries lie in the destination folder, where a later run's clean-up finds them should
  // this one be killed; a preview's in the system's temporary folder, since it writes nothing.
  std::error_code ec;
  const fs::path folder =
      settings.DryRun ? fs::temp_directory_path(ec) : UserPath(settings.DestinationFolder);
  if (ec || folder.empty()) return;  // nowhere to put them: the job decodes each file itself
  // A preview that was killed left its decodings there, where no destination's clean-up looks:
  // those no run holds go now.
  if (settings.DryRun) RemoveStaleTemporaries(folder, started_);
  // Each worker a file in hand, and one more waiting: every core busy, and no more decoded audio
  // waiting in the destination than that.
  // Where the job finds the MPEG audio: a whole MP3, or what follows a .daf file's header (whose
  // PCM audio, copied as it stands, is left to the job).
  Mp3Prefetch::Describe describe = [](const SourceFile& file) -> std::optional<Mp3Stream> {
    return DescribeMp3(file);
  };
  uint64_t sizeLimit = kMp3SizeLimit;
  if (files == SourceFiles::Daf) {
    describe = [](const SourceFile& file) {
      return DafMpegStream(file, DafDataLength(ParseDafHeader(file.Read(0, kDafHeaderSize))));
    };
    sizeLimit = UINT64_MAX;  // the job decodes a .daf file of any size
  }
  prefetch_ = std::make_unique<Mp3Prefetch>(listing_.size(), ListedSources(), folder, workers, workers + 1,
                                            sizeLimit, std::move(describe));
  ctx_.prefetch = prefetch_.get();
}

void Job::StartOpeningAhead() {
#if defined(_WIN32)
  // The system takes no request to read ahead, and a file held open there cannot be renamed or
  // removed by anyone until it is closed: opening sources early would only keep them locked.
#else
  const SourceFiles files = ctx_.source().files;
  if ((files != SourceFiles::Wav && files != SourceFiles::WavAndMts) || ctx_.settings.WorkersAhead == 1 ||
      listing_.size() < 2)
    return;
  // Eight files ahead: the disk has work while the job converts, and a few open files cost little.
  sourcesAhead_ = std::make_unique<SourcesAhead>(listing_.size(), ListedSources(), 8);
  ctx_.sourcesAhead = sourcesAhead_.get();
#endif
}

std::string Job::FlushDestination() {
  if (flushWith_) return flushWith_();
  return flush_ ? flush_->Flush() : std::string();
}

void Job::StartWritingBehind() {
  if (ctx_.settings.DryRun || !ctx_.target().writesFile) return;
  flush_ = std::make_unique<WrittenFilesFlush>(UserPath(ctx_.settings.DestinationFolder));
#if defined(__linux__)
  // Only where the end of the job flushes the destination's file system.
  if (ctx_.settings.WorkersAhead == 1 || listing_.size() < 2) return;
  // 128 MiB: the disk has work while the job goes on, and each flush (which also commits the file
  // system's journal, a pause for the job's own writes) is worth its cost; smaller steps measured slower.
  try {
    writeBehind_ = std::make_unique<WriteBehind>([this] { return FlushDestination(); }, uint64_t{128} << 20);
  } catch (const std::system_error&) {
    // No thread to be had: the files go to the disk at the end of the job, as with --jobs 1.
  }
#endif
}

JobOutcome Job::RunJob() {
  JobOutcome outcome;
  abort_ = false;
  aborted_ = false;
  declined_ = false;
  refusal_.clear();
  logWriteFailed_ = false;
  flushFailed_.clear();
  flush_.reset();  // a job left by an exception kept its folder open
  ctx_.formatReportsShown.clear();
  passed_ = 0;
  failed_ = 0;
  warned_ = 0;
  verified_ = 0;
  tracksNamed_ = 0;
  ctx_.writtenNames.clear();
  ctx_.folderPlaces.clear();
  // A preview counts the cut numbers up as the job would, and leaves the template as it was.
  const std::string cutTemplate = ctx_.settings.CutNumberTemplate;

  stopped_.clear();
  started_ = fs::file_time_type::clock::now();

  const Prep prep = Prepare(outcome);
  if (prep == Prep::Return) return outcome;

  log_ = std::make_unique<ResultsLog>(UserPath(ctx_.settings.LogPath));
  if (prep == Prep::Continue) {
    // The work ahead ends with the loop, however it ends: it reads the listing, which the next job
    // makes anew.
    struct EndWorkAhead {
      Job& job;
      ~EndWorkAhead() {
        job.ctx_.prefetch = nullptr;
        job.prefetch_.reset();
        job.ctx_.sourcesAhead = nullptr;
        job.sourcesAhead_.reset();
        if (job.writeBehind_) job.flushFailed_ = job.writeBehind_->End();
        job.writeBehind_.reset();
      }
    } endWorkAhead{*this};
    StartDecodingAhead();
    StartOpeningAhead();
    StartWritingBehind();
    const int n = static_cast<int>(listing_.size()) - 1;
    for (int i = 0; i <= n;) {
      ConvertFile(i);
      if (writeBehind_) writeBehind_->Wrote(ctx_.session.File.WrittenBytes);
      ++i;
      if (i <= n) {
        ctx_.ui.SetOverallProgress(i, n + 1);
        ctx_.ui.YieldToUi();
      }
      if (abort_) {
        aborted_ = true;
        break;
      }
    }
    // The workers stop after the decoding in hand; what they decoded for files the job did not
    // come to is removed (when the guard above goes, at the end of this block).
  }
  EndJob(outcome);
  if (ctx_.settings.DryRun) ctx_.settings.CutNumberTemplate = cutTemplate;
  log_.reset();
  outcome.Stopped = stopped_;
  outcome.Declined = declined_;
  outcome.Refusal = refusal_;
  return outcome;
}

}  // namespace airfoldex
