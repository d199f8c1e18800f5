/*
 * Decides what the main window shows and stores, without Qt, each as a function of its arguments:
 * the automatic log path, the clamped level text, the rename boxes, the command line, the file
 * list's line and the details text of one file, the list's sort order, the progress line, the
 * parsed results log and the naming dialogs' values. DescribeFile gives the result words that
 * RecordText also uses, SettleRenameBoxes replays ClickRenameBox, and the naming helpers share
 * NamingFieldNames and ShownSeparator. No state is kept between calls; only the command-line
 * parsing looks at the file system.
 */
#include "gui/window_rules.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/results_log.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/time_text.h"

namespace airfoldex::gui {

std::string AutomaticLogPath(std::string_view destinationFolder, const LocalDateTime& now) {
  std::string stamp;
  // Every "/" and ":" of the date text is dropped and every blank becomes "-", so the stamp can
  // stand in a file name.
  for (const char c : GeneralDateText(now)) {
    if (c == '/' || c == ':') continue;
    stamp += c == ' ' ? '-' : c;
  }
  return (UserPath(destinationFolder) / ("ZorbLog-" + stamp + ".txt")).string();
}

std::string ClampLevelText(std::string_view text) {
  // The range check goes by the number read from the text's leading digits, but text within range
  // is returned as typed, trailing characters included; "40000" becomes "32767".
  const double value = ReadNumberPrefix(text);
  if (value > 32767) return "32767";
  if (value < -32768) return "-32768";
  return std::string(text);
}

RenameBoxes ClickRenameBox(RenameBoxes boxes, RenameBox clicked, bool checked) {
  // Both sides are judged on the boxes before the click; the cut and file boxes form one side, so
  // they may both hold a check.
  const bool listSide = boxes.cutRename || boxes.fileRename;
  const bool otherSideChecked = clicked == RenameBox::AutoIncrement ? listSide : boxes.autoIncrement;
  // Clears all three whatever the click's new state; e.g. auto-increment checked, then a click on
  // the cut box, leaves all three unchecked.
  if (otherSideChecked) return RenameBoxes{};
  switch (clicked) {
    case RenameBox::AutoIncrement:
      boxes.autoIncrement = checked;
      break;
    case RenameBox::CutRename:
      boxes.cutRename = checked;
      break;
    case RenameBox::FileRename:
      boxes.fileRename = checked;
      break;
  }
  return boxes;
}

RenameBoxes SettleRenameBoxes(RenameBoxes stored) {
  RenameBoxes boxes;
  // Replays the stored checks in a fixed order from empty boxes: stored auto-increment and cut
  // rename end with none checked, since the cut click meets a checked auto-increment; stored cut
  // and file renames both stay.
  if (stored.autoIncrement) boxes = ClickRenameBox(boxes, RenameBox::AutoIncrement, true);
  if (stored.cutRename) boxes = ClickRenameBox(boxes, RenameBox::CutRename, true);
  if (stored.fileRename) boxes = ClickRenameBox(boxes, RenameBox::FileRename, true);
  return boxes;
}

namespace {

// The switch of an unattended run, told by its shape alone (never by what the file system holds:
// a folder C:\script or /script stays the switch): "--script", or "/script" ("\script") as a word
// of its own or before a ":" or "=".
bool IsScriptSwitch(const std::string& first, const std::string& line) {
  if (first == "--script") return true;
  // Lowering and turning backslashes into slashes lets "\SCRIPT" match as well.
  const std::string lowered = ReplaceAll(ToLowerAscii(line), "\\", "/");
  if (!lowered.starts_with("/script")) return false;
  // Index 7 is the character after the seven of "/script", so "/scripts" is not the switch.
  return lowered.size() == 7 || lowered[7] == ' ' || lowered[7] == ':' || lowered[7] == '=';
}

bool IsFolderOrFile(const std::string& text) {
  std::error_code ec;
  const auto status = std::filesystem::status(UserPath(text), ec);
  // A missing path or any status error gives false, as does anything but a folder or a regular
  // file.
  return !ec && (std::filesystem::is_directory(status) || std::filesystem::is_regular_file(status));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  // No arguments: every field keeps its default and there is no error.
  if (args.empty()) return out;
  std::string line;
  // The arguments are rejoined with single blanks, so a script name passed as several arguments
  // comes back as one text.
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
  // Only the first argument decides the request, compared without regard to case.
  const std::string first = ToLowerAscii(args.front());
  if (first == "--help" || first == "-h") {
    out.help = true;
  } else if (first == "--version") {
    out.version = true;
  } else if (first == "--manual") {
    out.manual = true;
  } else if (IsScriptSwitch(first, line)) {
    // "/script NAME": the name is what follows "/script" and one separator.
    const std::size_t from = first == "--script" ? first.size() + 1 : 8;
    // Example: "/script:Nightly run" starts the name at index 8, giving "Nightly run"; a name that
    // trims to nothing sets the error instead of an unattended run.
    out.scriptName = line.size() > from ? std::string(TrimBlanks(line.substr(from))) : std::string();
    out.unattended = !out.scriptName.empty();
    if (!out.unattended) out.error = "A scripted run needs the name of its script: airfoldex /script NAME";
  } else if (!first.starts_with("-") && IsFolderOrFile(args.front())) {
    // Folders and files dropped on the launcher: the first folder, or the first file's folder, made
    // absolute (the source box is stored, and read again from anywhere).
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(UserPath(args.front()), ec);
    // When the path cannot be made absolute it is used as given, without normalising.
    path = ec ? UserPath(args.front()) : path.lexically_normal();
    // "/a/b/." is "/a/b/": the folder without its last separator.
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    // A folder is its own source; a file gives its parent folder.
    out.sourceFolder = PathUtf8(std::filesystem::is_directory(path, ec) ? path : path.parent_path());
  } else {
    out.error = "Unknown argument \"" + args.front() + "\". airfoldex --help tells what it takes.";
  }
  return out;
}

namespace {

// The names a file was (or would be) written as: the destination, then its sidecars.
std::vector<std::string> WrittenNames(const FileReport& report) {
  // The record's written files come first, then the destination alone, else nothing.
  if (!report.record.files.empty()) return report.record.files;
  if (!report.destination.empty()) return {report.destination};
  return {};
}

// A chunk list as the person reads it: "fmt " is "fmt".
std::string ChunkList(const std::vector<std::string>& ids) {
  std::vector<std::string> shown;
  for (const auto& id : ids) {
    std::string_view t = id;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    shown.emplace_back(t);
  }
  return JoinTexts(shown, ", ");
}

std::string EndingText(std::string_view ending) {
  if (ending == "C") return "C (cold)";
  if (ending == "F") return "F (fade)";
  // Any ending other than C or F is shown as stored.
  return std::string(ending);
}

bool HasRecord(const WrittenRecord& r) {
  // Only these ten texts count; chunk lists and notes do not make a record.
  for (const std::string* v : {&r.cut, &r.title, &r.artist, &r.intro, &r.segue, &r.length, &r.ending,
                               &r.startDate, &r.endDate, &r.userDef}) {
    if (!v->empty()) return true;
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FileLine DescribeFile(const FileReport& report) {
  FileLine line;
  // Warnings are joined for every result, failed and skipped included.
  line.warnings = JoinTexts(report.warnings, "; ");
  switch (report.result) {
    case FileReport::Result::Passed: {
      const auto names = WrittenNames(report);
      // A file that keeps its own name and has nothing beside it needs no "written as"; a preview
      // always tells what it would write.
      if (report.preview || names.size() != 1 || names.front() != report.name)
        line.details = JoinTexts(names, ", ");
      if (report.preview) {
        line.result = "preview";
        line.tone = report.warnings.empty() ? LineTone::Plain : LineTone::Warned;
      } else if (report.warnings.empty()) {
        line.result = "ok";
        line.tone = LineTone::Good;
      } else {
        line.result = "ok with warnings";
        line.tone = LineTone::Warned;
      }
      return line;
    }
    case FileReport::Result::Failed:
      line.result = "FAILED";
      line.details = report.reason;
      line.tone = LineTone::Failed;
      return line;
    case FileReport::Result::Skipped:
      // A skipped file falls through to the shared tail below and keeps the Plain tone.
      break;
  }
  line.result = "not converted";
  line.details = "the job was stopped";
  return line;
}

std::string RecordText(const FileReport& report) {
  const FileLine line = DescribeFile(report);
  std::string out;
  const auto field = [&out](std::string_view label, std::string_view value) {
    std::string padded = std::string(label) + ":";
    // The label and its colon are padded to 22 characters with at least one blank after it, so
    // values line up; "File:" gets 17 blanks.
    padded.resize(std::max<std::size_t>(padded.size() + 1, 22), ' ');
    out += padded + std::string(value) + "\n";
  };
  field("File", report.name);
  field("Result", line.result);
  const auto names = WrittenNames(report);
  switch (report.result) {
    case FileReport::Result::Passed:
      // A passed file with no names gets no "written as" line.
      if (!names.empty())
        field(report.preview ? "Would be written as" : "Written as", JoinTexts(names, ", "));
      if (report.preview) out += "A preview: nothing was written.\n";
      if (report.verified) out += "Read back after writing and found as meant.\n";
      break;
    case FileReport::Result::Failed:
      field("Why it failed", report.reason);
      break;
    case FileReport::Result::Skipped:
      out += "Not converted: the job was stopped before this file.\n";
      break;
  }
  if (!report.warnings.empty()) {
    out += "\nWarnings:\n";
    for (const auto& w : report.warnings) out += "  - " + w + "\n";
  }
  const WrittenRecord& r = report.record;
  if (HasRecord(r)) {
    // The heading follows the outcome: a failed or skipped file shows what it got as far as, a
    // preview what would be written.
    out += report.result != FileReport::Result::Passed ? "\nThe record as far as it got:\n"
           : report.preview                            ? "\nWhat the destination would carry:\n"
                                                       : "\nWhat the destination carries:\n";
    field("Cut", r.cut);
    field("Title", r.title);
    field("Artist", r.artist);
    field("Intro", r.intro);
    field("Segue", r.segue);
    field("Length", r.length);
    field("Ending", EndingText(r.ending));
    field("Start date", r.startDate);
    field("End date", r.endDate);
    field("User defined", r.userDef);
  }
  if (!r.sourceChunks.empty() || !r.destinationChunks.empty()) {
    out += "\nChunks:\n";
    if (!r.sourceChunks.empty()) field("Source", ChunkList(r.sourceChunks));
    if (!r.destinationChunks.empty()) field("Destination", ChunkList(r.destinationChunks));
  }
  // What the readers and steps skipped or repaired, as the file's notes say it.
  const Diagnostics& notes =
      !report.notes.empty() || !report.diagnostics ? report.notes : *report.diagnostics;
  if (!notes.empty()) {
    out += "\nNotes of the readers:\n";
    for (const auto& d : notes) {
      std::string where;
      // The place is added only when the note names a chunk.
      if (!d.chunk.empty()) where = " (" + d.chunk + " at " + std::to_string(d.offset) + ")";
      out += "  - " + d.code + where + ": " + d.text + "\n";
    }
  }
  return out;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Two numbers: by their value, that is by their length once leading zeros are gone, then by
      // their digits.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      // ei and ej end the digit runs that start after the skipped zeros.
      std::size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // With zeros gone the longer run is the larger number: "9" against "10" compares lengths 1
      // and 2, so true.
      if (ei - i != ej - j) return ei - i < ej - j;
      const int order = a.substr(i, ei - i).compare(b.substr(j, ej - j));
      // Equal lengths compare digit by digit, which matches numeric order; equal runs ("007" and
      // "7") go on to the rest.
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
      continue;
    }
    const char x = LowerAscii(a[i]), y = LowerAscii(b[j]);
    // Compared as unsigned bytes after lowering ASCII letters, so bytes above 0x7F sort after all
    // ASCII.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  // When one text runs out, the one with fewer characters left is less; both exhausted gives
  // false, so neither is less.
  return a.size() - i < b.size() - j;
}

std::vector<std::string_view> NamingFieldNames(NamingSide side) {
  // A name's index is its field code; CutID, code 7, exists only on the destination side.
  std::vector<std::string_view> names{"None", "Artist", "Title", "Intro", "Segue", "Length", "Ending"};
  if (side == NamingSide::Destination) names.push_back("CutID");
  return names;
}

std::string ShownSeparator(std::string_view stored) { return ReplaceAll(std::string(stored), "/", " "); }

int SeparatorOption(std::string_view storedSeparator) {
  // Compared as the person sees them: a " - " stored with its spaces is the " - " option too.
  const std::string shown = ShownSeparator(storedSeparator);
  const char* options[] = {" - ", "-", "_"};
  for (int i = 0; i < 3; ++i) {
    if (shown == options[i]) return i;
  }
  // Any other separator, the empty one included, is option 3.
  return 3;
}

std::string NamingExample(NamingSide side, const std::array<int, 6>& fields, std::string_view storedSeparator,
                          bool trackNumbers) {
  const auto names = NamingFieldNames(side);
  const std::string sep = ShownSeparator(storedSeparator);
  std::string out;
  for (const int f : fields) {
    // Code 0 and codes the side does not offer are skipped, so the example has no gaps.
    if (f <= 0 || static_cast<std::size_t>(f) >= names.size()) continue;
    out += std::string(names[static_cast<std::size_t>(f)]) + sep;
  }
  // Drops the separator after the last name: Artist and Title with " - " give "Artist - Title - ",
  // then "Artist - Title".
  if (!sep.empty() && out.ends_with(sep)) out.resize(out.size() - sep.size());
  if (trackNumbers && side == NamingSide::Destination) out.insert(0, "01 ");
  return out + ".wav";
}

std::string FieldOrderAfterOk(std::string_view fieldOrder, const std::array<int, 6>& fields) {
  std::string out(fieldOrder);
  // A short order is padded with "0", the code for none.
  if (out.size() < fields.size()) out.resize(fields.size(), '0');
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Choices outside 0 to 9 are stored as 0; positions past the sixth are left as they were.
    out[i] = fields[i] >= 0 && fields[i] <= 9 ? static_cast<char>('0' + fields[i]) : '0';
  }
  return out;
}

int FieldAt(NamingSide side, std::string_view fieldOrder, std::size_t i) {
  if (i >= fieldOrder.size() || fieldOrder[i] < '0' || fieldOrder[i] > '9') return 0;
  const int code = fieldOrder[i] - '0';
  // Example: code 7 on the source side is not below its seven names, so it reads as 0.
  return static_cast<std::size_t>(code) < NamingFieldNames(side).size() ? code : 0;
}

std::string SourceFieldOrderOnOpen(std::string_view fieldOrder) {
  // An order of blanks alone counts as empty.
  if (fieldOrder.size() > 6 || TrimBlanks(fieldOrder).empty()) return "123456";
  return std::string(fieldOrder);
}

std::string ProgressText(int done, int total, double fileFraction, double elapsedSeconds) {
  std::string text = std::to_string(done) + " of " + std::to_string(total) + " files";
  // The file in hand adds its fraction, clamped to 0 to 1.
  const double progress = done + std::clamp(fileFraction, 0.0, 1.0);
  // No estimate once all files are done, while nothing is done, or within the first second.
  if (done >= total || progress <= 0 || elapsedSeconds < 1) return text;
  // Seconds per file so far times the files left, rounded: 3 done of 6 after 23 seconds gives 23 ×
  // 3 / 3 = 23, shown "0:23 left".
  const auto left = static_cast<long long>(elapsedSeconds * (total - progress) / progress + 0.5);
  char buf[48];
  if (left >= 3600) {
    // From an hour on the hours are shown: 3725 seconds is "1:02:05".
    std::snprintf(buf, sizeof buf, ", %lld:%02lld:%02lld left", left / 3600, left / 60 % 60, left % 60);
  } else {
    std::snprintf(buf, sizeof buf, ", %lld:%02lld left", left / 60, left % 60);
  }
  return text + buf;
}

std::vector<LogJob> ParseResultsLog(std::string_view text) {
  std::vector<LogJob> jobs;
  // Set at the start and by every blank line, so the next non-blank line opens a new job.
  bool startNew = true;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Accepts CRLF line ends as well as LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      startNew = true;
      continue;
    }
    if (startNew || jobs.empty()) jobs.emplace_back();
    startNew = false;
    // A line always has at least one field, so front() is safe below.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
        // Inside quotes a doubled quote stands for one quote.
        if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
          fields.back().push_back('"');
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          fields.back().push_back(c);
        }
      } else if (c == '"' && fields.back().empty()) {
        quoted = true;
      } else if (c == ',') {
        fields.emplace_back();
      } else {
        fields.back().push_back(c);
      }
    }
    // WARNING lines go apart and neither add a line nor count as failed.
    if (fields.front() == "WARNING") {
      jobs.back().warnings.push_back(std::move(fields));
      continue;
    }
    if (fields.front() == "FAILED") ++jobs.back().failed;
    jobs.back().lines.push_back(std::move(fields));
  }
  // Jobs are appended in file order, so reversing puts the last, newest, first.
  std::reverse(jobs.begin(), jobs.end());
  return jobs;
}

}  // namespace airfoldex::gui
