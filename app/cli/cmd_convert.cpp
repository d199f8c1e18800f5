// airfoldex-cli convert: one conversion job, pressed through the same Convert button as the window.
// airfoldex-cli /script NAME and --script NAME: an unattended run with the options of a script file.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/args.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "engine/catalogue.h"
#include "engine/job_start.h"
#include "engine/program_options.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "settings/ini_file.h"
#include "settings/settings_files.h"
#include "settings/startup.h"

namespace airfoldex::cli {

namespace {

namespace fs = std::filesystem;

// The long names here are the keys RequestFrom reads back through Value and Has, so renaming an
// entry means renaming it there too. Only keep-chunks has an optional value.
constexpr OptionSpec kConvertOptions[] = {
    {"from", 0, "NAME", "the \"Convert From\" system (see: airfoldex-cli formats --long)"},
    {"to", 0, "NAME", "the \"Convert To\" system"},
    {"source", 0, "DIR", "the folder exported from the FROM system"},
    {"dest", 0, "DIR", "the folder to write into (\"DIR/*\" is its first subfolder)"},
    {"log", 0, "FILE", "the results log (default: the Log setting, else Airfoldex.log in the data folder)"},
    {"settings", 0, "FILE", "take the options from this settings file; it may hold the four above"},
    {"database", 0, "FILE",
     "the ENCO database (.dbf) an \"ENCO\" source takes its metadata from (default: DBFFile)"},
    {"keep-chunks", 0, "MODE",
     "source chunks kept after the audio: standard (default: those no system reads, bext, iXML ...), all, "
     "none",
     true},
    {"dry-run", 'n', "",
     "a preview: what each file would become, and nothing written (no file, no log line)"},
    {"verify", 0, "", "read every written file back with the target's own reader and compare it"},
    {"jobs", 'j', "N",
     "threads that decode MP3 (and MPEG .daf) sources ahead of the job (default: one per core); 1: none, "
     "WAV sources are opened only when the job comes to them, and (on Linux) what was written goes to the "
     "disk at the end of the job; the outcomes, their order and the log are the same"},
    {"only-new", 0, "",
     "convert only sources not converted into this destination before, or changed since (size, time)"},
    {"json", 0, "", "print one JSON document: the job, then each file with its record"},
    {"yes", 'y', "", "answer questions Yes (create a missing destination folder, same system twice)"},
    {"quiet", 'q', "", "print no line for a file that converted cleanly: failures and warnings go to stderr"},
    {"verbose", 'v', "", "also print what each file's readers skipped or repaired"},
    {"name-from", 0, "cutid|fields",
     "name each destination by its cut number, or by its record's fields (--fields, --separator)"},
    {"fields", 0, "DIGITS",
     "the fields of a name, in order (1 artist, 2 title, 3 intro, 4 segue, 5 length, "
     "6 ending, 7 cut); default 1234567"},
    {"separator", 0, "TEXT", "what goes between the fields of a name (default \" - \")"},
    {"auto-increment", 0, "TEMPLATE",
     "give each file the next cut number from TEMPLATE (MUS0001) and that name; not stored anywhere"},
    {"rename-list", 0, "FILE", "rename from a CSV list (source name, new name, new cut number)"},
    {"rename", 0, "name|cut|both", "what the rename list renames (default: both)"},
    {"read-names", 0, "", "read the metadata from the source file names (the NameReading rules)"},
    {"csv-rule", 0, "FIELD=RULE",
     "for a CSV source: cut, title, artist, userdef, intro, segue, length or ending = never, always, "
     "if-empty or if-given (may be given several times)"},
    {"macro", 0, "ENTRY",
     "a text replacement as MACRO.txt holds it (\"replace _ with s\", \"remove feat.\"), instead of "
     "the source folder's MACRO.txt (may be given several times)"},
    {"keep-dates", 0, "yes|no", "give destinations the sources' modification times (default yes)"},
    {"log-failures-only", 0, "", "write only the FAILED lines into the results log"},
    {"recursive", 'r', "", "take the source folder's subfolders too, mirrored under the destination"},
    {"print-options", 0, "",
     "print the options the job would run with (as settings-file keys), and convert nothing"},
    {"fail-if-empty", 0, "",
     "exit 3 when the source folder holds no audio file (a nightly job that found nothing)"},
};

// The exit statuses described in the details text must match the returns at the end of RunOneJob.
constexpr CommandSpec kConvert{
    "convert",
    "--from NAME --to NAME --source DIR --dest DIR [options]",
    "Converts the audio files of a folder exported from one automation system into the form another\n"
    "system imports: the audio unchanged, the metadata where the target keeps it, one line per file\n"
    "in the results log.",
    kConvertOptions,
    "NAME is an entry of the two lists: its name (cart, cart-chunk, wav, zetta, scot, report, ...) or\n"
    "its text (\"CART Chunk\"), in any letter case. --from, --to, --source and --dest are required\n"
    "unless the file named by --settings holds them (FormatFrom, FormatTo, Source, Destination).\n"
    "Other options come from that file only: without --settings no settings file is read (the\n"
    "window's never changes a command-line job) and the options are those of a fresh\n"
    "installation. A conversion never writes them back, except the next auto-increment number\n"
    "(AutoInc) into the --settings file, so that the next run goes on counting.\n"
    "\n"
    "Prints one line per file: ok, ok with its warnings (what the destination lacks that the source\n"
    "had, or what was repaired), or FAILED with its reason; then the results log's path and the\n"
    "summary, with a second line counting the files with warnings and those read back. Exit status:\n"
    "0 no file failed, 1 a file failed or the log could not be written, 2 the request was refused,\n"
    "3 no audio file in the source folder (only with --fail-if-empty),\n"
    "130 stopped by Ctrl-C, 143 by a termination request (SIGTERM), after the current file.",
    "  airfoldex-cli convert --from cart --to playitlive --source ./export --dest ./import --yes",
};

// A script run takes only these options. Every other name RequestFrom asks for comes back unset or
// false, so the script file supplies the systems, the folders and the rest.
constexpr OptionSpec kScriptOptions[] = {
    {"log", 0, "FILE", "the results log instead of the script's"},
    {"keep-chunks", 0, "MODE", "standard (the default), all or none: the source chunks kept", true},
    {"verify", 0, "", "read every written file back and compare it"},
    {"jobs", 'j', "N",
     "threads that decode MP3 sources ahead of the job (default: one per core; 1: none, nor WAV sources "
     "opened ahead, nor files written out while the job runs on Linux)"},
    {"yes", 'y', "", "answer questions Yes"},
    {"quiet", 'q', "", "print no line for a file that converted cleanly: failures and warnings go to stderr"},
    {"verbose", 'v', "", "also print what each file's readers skipped or repaired"},
};

// Its name is "--script", so the usage line reads "airfoldex-cli --script NAME [options]"; it has
// no details paragraph.
constexpr CommandSpec kScript{
    "--script",
    "NAME [options]",
    "An unattended run: every option is read from NAME.txt in the data folder and written back\n"
    "there (unless NAME itself holds \".txt\"). \"airfoldex-cli /script NAME\" is the same run.",
    kScriptOptions,
    "",
    "  airfoldex-cli --script nightly",
};

// One job as the person asked for it.
struct RunRequest {
  // Unset means the flag was not given and the settings file's value stands; set, the flag
  // overrides it.
  std::optional<std::string> from, to, source, dest, log;
  std::string settings;    // another settings file for this run
  // Only RunScript fills this; RequestFrom leaves it empty, and RunOneJob treats a non-empty name
  // as an unattended run.
  std::string scriptName;  // unattended run: the settings come from <data folder>/<name>.txt
  bool yes = false;
  std::optional<std::string> keepChunks;
  bool dryRun = false;
  bool verify = false;
  std::optional<std::string> jobs;
  bool json = false;
  bool failIfEmpty = false;
  bool onlyNew = false;
  bool printOptions = false;
  std::optional<std::string> nameFrom, fields, separator, autoIncrement, renameList, rename, keepDates;
  bool readNames = false, logFailuresOnly = false, recursive = false;
  std::vector<std::string> csvRules;
  std::vector<std::string> macros;
  std::optional<std::string> database;
  Verbosity verbosity = Verbosity::kNormal;
};

// Value returns the last value given, so "--from cart --from wav" asks for wav.
RunRequest RequestFrom(const Args& args) {
  RunRequest r;
  r.from = args.Value("from");
  r.to = args.Value("to");
  r.source = args.Value("source");
  r.dest = args.Value("dest");
  r.log = args.Value("log");
  r.settings = args.Value("settings").value_or("");
  r.yes = args.Has("yes");
  r.keepChunks = args.Value("keep-chunks");
  r.dryRun = args.Has("dry-run");
  r.verify = args.Has("verify");
  r.jobs = args.Value("jobs");
  r.json = args.Has("json");
  r.failIfEmpty = args.Has("fail-if-empty");
  r.onlyNew = args.Has("only-new");
  r.printOptions = args.Has("print-options");
  r.nameFrom = args.Value("name-from");
  r.fields = args.Value("fields");
  r.separator = args.Value("separator");
  r.autoIncrement = args.Value("auto-increment");
  r.renameList = args.Value("rename-list");
  r.rename = args.Value("rename");
  r.keepDates = args.Value("keep-dates");
  r.readNames = args.Has("read-names");
  r.recursive = args.Has("recursive");
  r.logFailuresOnly = args.Has("log-failures-only");
  r.csvRules = args.Values("csv-rule");
  r.macros = args.Values("macro");
  r.database = args.Value("database");
  if (args.Has("verbose")) r.verbosity = Verbosity::kVerbose;
  // Quiet is checked last, so "-v -q" together runs quiet.
  if (args.Has("quiet")) r.verbosity = Verbosity::kQuiet;
  return r;
}

// The options of the naming, renaming and CSV frames given as flags, over what a settings file said.
// Empty, or why a flag cannot be taken.
std::string ApplyJobFlags(const RunRequest& r, JobSettings& job) {
  if (r.nameFrom) {
    // The choice is matched in lowercase, but the error quotes the text as it was typed.
    const std::string v = ToLowerAscii(*r.nameFrom);
    if (v != "cutid" && v != "fields")
      return "--name-from takes cutid or fields, not \"" + *r.nameFrom + "\".";
    // Exactly one of the two naming modes is switched on: cutid sets UseCutIdForFileName and
    // clears UseFileNaming.
    job.UseCutIdForFileName = v == "cutid";
    job.UseFileNaming = v == "fields";
  }
  if (r.fields) {
    // Any digits 1 to 7, in any order and with repeats, pass: "21" names a file title then artist.
    // An empty value, or one with "8" or a letter, is refused.
    if (r.fields->empty() || r.fields->find_first_not_of("1234567") != std::string::npos)
      return "--fields takes the digits 1 to 7, not \"" + *r.fields + "\".";
    job.DestinationNaming.FieldOrder = *r.fields;
  }
  // The stored form keeps a separator's spaces as "/".
  if (r.separator) job.DestinationNaming.Separator = ReplaceAll(*r.separator, " ", "/");
  // Auto-increment switches both rename flags off. The rename list below is applied after it and
  // switches auto-increment off again, so when both are given the rename list wins.
  if (r.autoIncrement) {
    job.AutoIncrement = true;
    job.CutNumberTemplate = *r.autoIncrement;
    job.RenameCutId = job.RenameFileName = false;
  }
  if (r.renameList) {
    job.RenameListPath = *r.renameList;
    // Without --rename the list renames both. "name" sets only RenameFileName and "cut" only
    // RenameCutId.
    const std::string v = ToLowerAscii(r.rename.value_or("both"));
    if (v != "name" && v != "cut" && v != "both")
      return "--rename takes name, cut or both, not \"" + v + "\".";
    job.RenameFileName = v != "cut";
    job.RenameCutId = v != "name";
    job.AutoIncrement = false;
  } else if (r.rename) {
    return "--rename says what --rename-list renames: give the list too.";
  }
  if (r.readNames) job.GetDataFromFileName = true;
  for (const std::string& entry : r.macros) {
    // "replace _ with s" and "remove feat." pass; "replace _" lacks " with " and is refused. Each
    // accepted entry is appended to the entries the job already has.
    const bool replace = entry.starts_with("replace ") && entry.find(" with ") != std::string::npos;
    if (!replace && !entry.starts_with("remove ")) {
      return "--macro takes an entry as MACRO.txt holds it: \"replace TEXT with TEXT\" or \"remove TEXT\", "
             "not \"" +
             entry + "\".";
    }
    job.TextReplacementEntries.push_back(entry);
  }
  // These switches can only turn an option on; a settings file's True cannot be cleared from the
  // command line.
  if (r.recursive) job.Recursive = true;
  if (r.logFailuresOnly) job.LogFailuresOnly = true;
  if (r.keepDates) {
    const std::string v = ToLowerAscii(*r.keepDates);
    if (v != "yes" && v != "no") return "--keep-dates takes yes or no, not \"" + *r.keepDates + "\".";
    job.KeepDates = v == "yes";
  }
  // Index 0 is left empty so that a field's index equals its position in CsvFieldRules; the search
  // starts at 1, so an empty field name never matches.
  static constexpr const char* kCsvFields[] = {"",      "cut",   "title",  "artist", "userdef",
                                               "intro", "segue", "length", "ending"};
  static constexpr const char* kCsvRules[] = {"never", "always", "if-empty", "if-given"};
  for (const std::string& rule : r.csvRules) {
    const auto eq = rule.find('=');
    const std::string field = ToLowerAscii(rule.substr(0, eq));
    // Without '=' the whole rule is taken as the field and the value is empty, so no rule matches
    // and the entry is refused.
    const std::string value = eq == std::string::npos ? "" : ToLowerAscii(rule.substr(eq + 1));
    int f = -1, v = -1;
    for (int i = 1; i < 9; ++i) f = field == kCsvFields[i] ? i : f;
    for (int i = 0; i < 4; ++i) v = value == kCsvRules[i] ? i : v;
    if (f < 0 || v < 0) {
      return "--csv-rule takes FIELD=RULE: FIELD cut, title, artist, userdef, intro, segue, length or "
             "ending; "
             "RULE never, always, if-empty or if-given; not \"" +
             rule + "\".";
    }
    // The rule is stored as its index: "title=if-empty" gives f 2 and v 2, so CsvFieldRules[2]
    // becomes 2.
    job.CsvFieldRules[static_cast<std::size_t>(f)] = static_cast<int16_t>(v);
  }
  return {};
}

// The options a job runs with, as the keys of a settings file (a --settings file that holds these
// lines makes the same job).
std::string OptionsText(const JobSettings& job, int from, int to) {
  // The keys are written in the two spellings the text uses, 1/0 for some and True/False for
  // others, so the output can serve as a --settings file.
  const auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
  const auto truth = [](bool b) { return std::string(b ? "True" : "False"); };
  // The first line is a ';' comment naming the two systems by their list texts, ahead of the
  // [Settings] section.
  std::string t = "; " + std::string(SelectedText(FormatList::From, from)) + " -> " +
                  std::string(SelectedText(FormatList::To, to)) + "\n[Settings]\n";
  const auto line = [&t](const std::string& key, const std::string& value) { t += key + "=" + value + "\n"; };
  line("FormatFrom", std::to_string(from));
  line("FormatTo", std::to_string(to));
  line("Source", job.SourceFolder);
  line("Destination", job.DestinationFolder);
  line("Log", job.LogPath);
  line("KeepDates", bit(job.KeepDates));
  line("KeepChunks", std::string(KeepChunksName(job.KeepChunkMode)));
  line("Verify", truth(job.Verify));
  line("OnlyNew", truth(job.OnlyNew));
  line("Recursive", truth(job.Recursive));
  line("LogFailuresOnly", truth(job.LogFailuresOnly));
  line("ErrorStops", bit(job.ErrorStopsOff));
  line("DBFFile", job.EncoDatabasePath);
  line("AutoIncrement", bit(job.AutoIncrement));
  line("AutoInc", job.CutNumberTemplate);
  line("CSVFile", job.RenameListPath);
  line("FileRename", bit(job.RenameFileName));
  line("CutRename", bit(job.RenameCutId));
  line("RenameCutID", bit(job.UseCutIdForFileName));
  line("FileName", bit(job.UseFileNaming));
  line("Filenaming", job.DestinationNaming.FieldOrder);
  line("SeparatorD", job.DestinationNaming.Separator);
  line("ReadFileName", bit(job.GetDataFromFileName));
  line("NameReading", job.SourceNaming.FieldOrder);
  line("SeparatorS", job.SourceNaming.Separator);
  line("MTdate", job.MtDateFormat);
  t += "[CSV]\n";
  // Every CSV rule is written, from Flag0 to the last index, including index 0, which
  // ApplyJobFlags never sets.
  for (std::size_t i = 0; i < job.CsvFieldRules.size(); ++i) {
    line("Flag" + std::to_string(i), std::to_string(job.CsvFieldRules[i]));
  }
  return t;
}

// The list position a person named; an unknown name is an error with the nearest name offered.
std::optional<int> Position(const CommandSpec& spec, FormatList list, const std::string& name) {
  // An exact name or text is looked up first; only on a miss is the nearest entry looked for, to
  // offer in the error message.
  if (const auto pos = FindEntryByName(list, name)) return pos;
  const char* label = list == FormatList::From ? "FROM" : "TO";
  std::string message = std::string("Unknown ") + label + " system \"" + name + "\".";
  if (const auto near = NearestEntry(list, name)) {
    // The nearest entry's name and text are both offered, e.g. "Did you mean "cart" (CART
    // Chunk)?".
    const auto& e = Entries(list)[static_cast<std::size_t>(*near)];
    message += " Did you mean \"" + std::string(e.name) + "\" (" + std::string(e.text) + ")?";
  }
  message += " airfoldex-cli formats --long lists them.";
  UsageError(spec, message);
  return std::nullopt;
}

// The job as one JSON document: what was asked, how it ended, and every file.
void PrintJobJson(const JobSettings& job, const JobOutcome& outcome, const std::vector<std::string>& files,
                  bool interrupted, int listed) {
  // The log is null for a dry run, since nothing is written to it.
  std::string j = "{\"job\":{\"from\":" + JsonString(job.FromText) + ",\"to\":" + JsonString(job.ToText) +
                  ",\"source\":" + JsonString(job.SourceFolder) +
                  ",\"destination\":" + JsonString(job.DestinationFolder) +
                  ",\"log\":" + (job.DryRun ? std::string("null") : JsonString(job.LogPath)) +
                  ",\"keep_chunks\":" + JsonString(KeepChunksName(job.KeepChunkMode)) +
                  ",\"dry_run\":" + JsonBool(job.DryRun) + ",\"verify\":" + JsonBool(job.Verify) + "},";
  j += "\"summary\":{\"listed\":" + std::to_string(listed) + ",\"passed\":" + std::to_string(outcome.Passed) +
       ",\"failed\":" + std::to_string(outcome.Failed) +
       ",\"with_warnings\":" + std::to_string(outcome.Warned) +
       ",\"verified\":" + std::to_string(outcome.Verified) +
       ",\"aborted\":" + JsonBool(outcome.end == JobOutcome::End::Aborted) +
       ",\"interrupted\":" + JsonBool(interrupted) + ",\"stopped\":" + JsonString(outcome.Stopped) +
       ",\"flush_failed\":" + JsonString(outcome.FlushFailed) +
       ",\"message\":" + JsonString(outcome.Message) + "},\n\"files\":[";
  // Each file is the object FileReportJson built, one per line, in the order the files finished.
  for (std::size_t i = 0; i < files.size(); ++i) j += (i ? ",\n" : "\n") + files[i];
  std::printf("%s\n]}\n", j.c_str());
}

int RunOneJob(const CommandSpec& spec, const RunRequest& request) {
  const auto dataFolder = DataFolder();
  // The data folder is prepared before the settings file, the script or the shipped template is
  // looked up in it.
  PrepareDataFolder(dataFolder, ProgramFolder());
  std::error_code ec;
  // A settings file that cannot be read is refused like a missing one: the job never runs on
  // defaults the person did not choose.
  if (!request.settings.empty()) {
    // An empty problem means the file can be read; "not found" and every other problem are refused
    // before any job is set up.
    const std::string problem = IniFileProblem(UserPath(request.settings));
    if (problem == "not found") return UsageError(spec, "Settings file not found: " + request.settings);
    if (!problem.empty())
      return UsageError(spec, "Settings file " + request.settings + " is " + problem + ".");
  }
  // A script is a plain name in the data folder, and it must be there: nothing is created for one
  // that is not.
  if (!request.scriptName.empty()) {
    // The script must already exist; its problem text is shown as it stands.
    const ScriptFileLookup script = FindScriptFile(dataFolder, request.scriptName);
    if (!script.problem.empty()) return UsageError(spec, script.problem);
  }
  // The command line decides the job: without --settings (or a script) no settings file of the
  // person's is read, so what the window last stored never changes a command-line job. The options
  // then start from the settings a fresh installation has (the template the program ships).
  const bool scripted = !request.scriptName.empty();
  // The settings come from the --settings file, else from the data folder's settings file for a
  // script run, else from the shipped template, so a plain convert ignores what the window stored.
  const fs::path settingsFile = !request.settings.empty() ? UserPath(request.settings)
                                : scripted                ? dataFolder / kSettingsFileName
                                                          : ShippedFile(ProgramFolder(), kSettingsFileName);
  // The store is both where the options are read from and where the job writes back, so its
  // read-only state must be set before LoadProgramOptions and the job.
  SettingsFiles store(settingsFile);
  if (scripted) {
    store.UseScript(dataFolder, request.scriptName);
  } else {
    // A conversion leaves the options as it found them; only the auto-increment number goes on,
    // in the settings file it came from, so that the next run does not repeat cut numbers.
    store.SetReadOnly(true);
    // A template given on the command line counts on in that run only: it is stored nowhere.
    if (!request.settings.empty() && !request.autoIncrement) store.KeepWriting(kSettingsSection, "AutoInc");
  }
  // What a settings or script file holds may stand in for the four required options; the data
  // folder's own settings never do, they are whatever an earlier run left.
  const bool fileHoldsOptions = scripted || !request.settings.empty();
  // A key stands in for its flag only when a settings or script file gives it a non-empty value.
  const auto held = [&](std::string_view key) {
    return fileHoldsOptions && !store.ReadSetting(kSettingsSection, key, "").empty();
  };

  // The options start from the store; the flags below override them one by one, and from and to
  // start as the file's list positions.
  ProgramOptions options = LoadProgramOptions(store, dataFolder);
  JobSettings& job = options.Job;
  std::optional<int> from = options.FromPosition, to = options.ToPosition;
  // Every missing option is named at once.
  struct Required {
    bool given;
    const char* option;
    const char* key;
  };
  // Each entry pairs a required flag with the settings key that can replace it, so the error can
  // name both.
  const Required required[] = {{request.from.has_value(), "--from NAME", "FormatFrom"},
                               {request.to.has_value(), "--to NAME", "FormatTo"},
                               {request.source.has_value(), "--source DIR", "Source"},
                               {request.dest.has_value(), "--dest DIR", "Destination"}};
  std::vector<std::string> missingOptions, missingKeys;
  for (const auto& r : required) {
    // A script run skips this check entirely; its file is taken to hold the four.
    if (r.given || scripted || held(r.key)) continue;
    missingOptions.emplace_back(r.option);
    missingKeys.emplace_back(r.key);
  }
  if (!missingOptions.empty()) {
    // The names are joined as in a sentence: one gives "a", two "a and b", three "a, b and c".
    const auto listed = [](const std::vector<std::string>& items) {
      std::string text;
      for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
      }
      return text;
    };
    return UsageError(spec, "convert needs " + listed(missingOptions) + " (or a settings file that holds " +
                                listed(missingKeys) + ").");
  }
  // A nullopt here means Position has already printed the error, or the settings gave no list
  // position.
  if (request.from) from = Position(spec, FormatList::From, *request.from);
  if (!from) return kExitRefused;
  if (request.to) to = Position(spec, FormatList::To, *request.to);
  if (!to) return kExitRefused;
  if (request.source) job.SourceFolder = *request.source;
  if (request.dest) {
    // The printed note goes to stderr and is skipped with -q or --json.
    job.DestinationFolder = ResolveDestinationWildcard(*request.dest);
    // "DIR/*" stands for a folder the person did not name: the run says which.
    if (job.DestinationFolder != *request.dest && request.verbosity != Verbosity::kQuiet && !request.json) {
      std::fprintf(stderr, "Destination %s is %s\n", request.dest->c_str(), job.DestinationFolder.c_str());
    }
  }
  if (request.log) job.LogPath = *request.log;
  if (request.keepChunks) {
    // A bare --keep-chunks means all; an unknown name makes KeepChunksNamed return nothing and is
    // refused.
    const auto mode = request.keepChunks->empty() ? KeepChunks::All : KeepChunksNamed(*request.keepChunks);
    if (!mode) {
      return UsageError(spec,
                        "--keep-chunks takes standard, all or none, not \"" + *request.keepChunks + "\".");
    }
    job.KeepChunkMode = *mode;
  }
  if (request.verify) job.Verify = true;
  if (request.jobs) {
    const std::string& n = *request.jobs;
    // One to three digits keep stoi from overflowing: "08" gives 8, "0" and "000" fail the check
    // below 1, and "1000" is too long.
    const bool digits = !n.empty() && n.size() <= 3 && n.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(n) < 1)
      return UsageError(spec, "--jobs takes a number of threads from 1 to 999.");
    job.WorkersAhead = std::stoi(n);
  }
  if (request.onlyNew) job.OnlyNew = true;
  // The naming, renaming and CSV flags are applied after the options above; their first problem
  // becomes the usage error.
  if (const std::string why = ApplyJobFlags(request, job); !why.empty()) return UsageError(spec, why);
  // Dry run always follows the request, whatever the settings file says.
  job.DryRun = request.dryRun;
  if (request.database) job.EncoDatabasePath = *request.database;
  // The source is checked only after every option has been validated. A path that is a file and a
  // path that does not exist get different messages, and neither prints the usage text.
  if (!fs::is_directory(UserPath(job.SourceFolder), ec)) {
    if (fs::exists(UserPath(job.SourceFolder), ec)) {
      std::fprintf(stderr, "Source %s is a file, not a folder: --source names the folder of the files.\n",
                   job.SourceFolder.c_str());
    } else {
      std::fprintf(stderr, "Source folder does not exist: %s\n", job.SourceFolder.c_str());
    }
    return kExitRefused;
  }
  job.Unattended = store.Unattended();
  store.SetMacroFolder(UserPath(job.SourceFolder));
  // What the job would run with: printed and nothing converted, or shown before a verbose run.
  if (request.printOptions) {
    std::printf("%s", OptionsText(job, *from, *to).c_str());
    return kExitOk;
  }
  // Verbose shows the options on stderr, so stdout still holds only the file lines and the
  // summary.
  if (request.verbosity == Verbosity::kVerbose && !request.json) {
    std::fprintf(stderr, "%s", OptionsText(job, *from, *to).c_str());
  }

  Session session;
  // The user interface installs the Ctrl-C and termination handlers as it is built and puts the
  // defaults back when RunOneJob returns.
  CliUserInterface ui(request.yes, request.verbosity);
  if (request.json) ui.CollectJson();
  SystemClock clock;
  JobStarter starter(job, session, ui, store, clock);
  // The first interrupt asks the job to abort, and the job stops after the current file.
  ui.OnInterrupt([&starter] { starter.job().RequestAbort(); });

  // The whole job runs inside this call; Finish then ends the progress line and prints any message
  // boxes still held.
  const StartResult result = starter.OnConvertClick(*from, *to);
  ui.Finish();
  if (store.WriteFailedOnExistingFile()) {
    const auto& file =
        request.scriptName.find(".txt") == std::string::npos ? store.scriptFile() : store.settingsFile();
    std::fprintf(stderr, "warning: the settings file %s cannot be written; changed options were not kept.\n",
                 PathUtf8(file).c_str());
  }

  const JobOutcome& outcome = result.Outcome;
  // A refusal comes from one of three places: the starter refused, the job never started, or a
  // question was answered no. Each gives its own text.
  if (!result.Started || outcome.end == JobOutcome::End::NotStarted || outcome.Declined) {
    // A refused request says why, and nothing about files it never looked at.
    const std::string& why = !result.Started                              ? result.Refusal
                             : outcome.end == JobOutcome::End::NotStarted ? outcome.Message
                                                                          : outcome.Refusal;
    // Line breaks become spaces, so a refusal is always a single line, or a single JSON string.
    std::string line = ReplaceAll(ReplaceAll(ReplaceAll(why, "\r\n", " "), "\r", " "), "\n", " ");
    // A declined question about a missing destination names the folder and the flag that would
    // have created it.
    if (outcome.Declined && why == "Destination folder does not exist.") {
      line = "Destination folder does not exist: " + job.DestinationFolder + " (--yes creates it)";
    }
    // One line, or for --json a document a script can read as well.
    if (request.json) {
      std::printf("{\"refused\":%s}\n", JsonString(line).c_str());
    } else {
      std::printf("%s\n", line.c_str());
    }
    return kExitRefused;
  }
  // The files listed for the job include any that an interrupt left unconverted.
  const int listed = static_cast<int>(starter.job().Listing().size());
  if (request.json) {
    PrintJobJson(job, outcome, ui.FileJson(), ui.Interrupted(), listed);
  } else {
    if (!outcome.Stopped.empty()) std::printf("%s\n", ReplaceAll(outcome.Stopped, "\r\n", " ").c_str());
    if (request.verbosity != Verbosity::kQuiet && !job.DryRun)
      std::printf("Results log: %s\n", job.LogPath.c_str());
    if (ui.Interrupted()) {
      // The unconverted count is the listed files less those that passed or failed: with 10
      // listed, 3 passed and 1 failed, it reads "after 4 of 10 files; 6 were not converted".
      std::printf("Stopped by %s after %d of %d files; %d were not converted.\n", ui.InterruptedBy(),
                  outcome.Passed + outcome.Failed, listed, listed - outcome.Passed - outcome.Failed);
    }
    std::printf("%s\n", outcome.Message.c_str());
    if (!outcome.Details.empty()) std::printf("%s\n", outcome.Details.c_str());
    // With -q, what went wrong is on stderr: a failed flush too (the summary above says it as well).
    if (request.verbosity == Verbosity::kQuiet && !outcome.FlushFailed.empty()) {
      std::fprintf(
          stderr,
          "The system reported a failed write on the destination's disk (%s): check the written files "
          "before they are used.\n",
          outcome.FlushFailed.c_str());
    }
  }
  // An interrupt decides the status before any failure, giving 130 or 143 even when files failed.
  if (ui.Interrupted()) return ui.InterruptedStatus();
  if (outcome.end == JobOutcome::End::Aborted || outcome.Failed > 0 || outcome.LogWriteFailed ||
      !outcome.FlushFailed.empty()) {
    return kExitFailures;
  }
  // A nightly job can tell an export that never arrived from one with nothing to do.
  if (request.failIfEmpty && listed == 0 && outcome.Unchanged == 0) return kExitEmpty;
  return kExitOk;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  Args parsed;
  // Help and parse errors have already been printed by ParseArgs; only the status is left to
  // return.
  switch (ParseArgs(kConvert, args, parsed)) {
    case ParseResult::kHelp:
      return kExitOk;
    case ParseResult::kError:
      return kExitRefused;
    case ParseResult::kOk:
      break;
  }
  // Convert takes no positional arguments; the first one is named in the error.
  if (!parsed.Positional().empty()) {
    return UsageError(kConvert, "Unexpected argument \"" + parsed.Positional().front() + "\".");
  }
  return RunOneJob(kConvert, RequestFrom(parsed));
}

int RunScript(const std::string& scriptName, const std::vector<std::string>& args) {
  Args parsed;
  switch (ParseArgs(kScript, args, parsed)) {
    case ParseResult::kHelp:
      return kExitOk;
    case ParseResult::kError:
      return kExitRefused;
    case ParseResult::kOk:
      break;
  }
  // The name is checked after parsing, so "--script --help" prints the help even without a name.
  if (scriptName.empty()) return UsageError(kScript, "A script run needs the name of its script file.");
  if (!parsed.Positional().empty()) {
    return UsageError(kScript, "Unexpected argument \"" + parsed.Positional().front() + "\".");
  }
  RunRequest request = RequestFrom(parsed);
  // The name is set after RequestFrom, which never fills it.
  request.scriptName = scriptName;
  return RunOneJob(kScript, request);
}

}  // namespace airfoldex::cli
