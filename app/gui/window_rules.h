#pragma once

// The main window's own rules, without Qt: what a handler decides, apart from the widget it
// decides for. Each is small; together they are what the window tests check without a screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/user_interface.h"
#include "naming/naming_rules.h"

namespace airfoldex::gui {

// The results log that picking a destination folder gives when the log box is empty:
// <folder>/ZorbLog-<general date and time without "/" and ":", blanks as "-">.txt.
std::string AutomaticLogPath(std::string_view destinationFolder, const LocalDateTime& now);

// The level box after a change: a number above 32767 becomes "32767", one below -32768 becomes
// "-32768" (numbers read by their leading digits); any other text stays as typed.
std::string ClampLevelText(std::string_view text);

// The three rename boxes, whose two sides exclude each other: a click on one side while the other
// side holds a check clears all three; otherwise it only sets the clicked box. All three are
// stored after every click.
struct RenameBoxes {
  bool autoIncrement = false;
  bool cutRename = false;
  bool fileRename = false;
  friend bool operator==(const RenameBoxes&, const RenameBoxes&) = default;
};
enum class RenameBox { AutoIncrement, CutRename, FileRename };
RenameBoxes ClickRenameBox(RenameBoxes boxes, RenameBox clicked, bool checked);
// The boxes as stored, brought into agreement the way setting them one after the other does.
RenameBoxes SettleRenameBoxes(RenameBoxes stored);

// What the command line asks for: a scripted run names its script ("/script NAME", "--script NAME";
// the rest of the line is the name, so a name may hold spaces).
struct CommandLine {
  bool unattended = false;
  std::string scriptName;
  std::string error;  // the request cannot be carried out: why
  bool help = false;
  bool version = false;
  bool manual = false;  // --manual: the manual alone, in its own window (the Start menu's shortcut)
  // "airfoldex FOLDER" (what the desktop's launcher passes for folders and files dropped on it):
  // the folder, or the folder of the first file, that the window opens as its source.
  std::string sourceFolder;
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// How a line of the file list is coloured: a written file plainly good, one with warnings to be
// looked at, a failure.
enum class LineTone { Plain, Good, Warned, Failed };

// The line of the window's file list for one file: its result ("ok", "ok with warnings", "FAILED",
// "not converted", "preview"), what was written (or, in a preview, would be) or why it failed, and
// its warnings joined by "; ".
struct FileLine {
  std::string result;
  std::string details;
  std::string warnings;
  LineTone tone = LineTone::Plain;
};
FileLine DescribeFile(const FileReport& report);

// Everything the window knows of one file, for its details dialog: the result, the files written,
// the record's values, the warnings or the reason, and the chunk lists of source and destination.
std::string RecordText(const FileReport& report);

// The list's order when sorted by a column: runs of digits compare by their value ("9" before "10",
// "3:12" before "10:05"), letters without regard to case. Neither is less for texts that only differ
// in letter case or leading zeros.
bool NaturalLess(std::string_view a, std::string_view b);

// The line beside the progress bars: "3 of 6 files, 0:23 left". The time left is the time so far
// spread over the files done (the one in hand counted by its fraction), once a second has passed
// and something is done; before that the line says only how far the job is.
std::string ProgressText(int done, int total, double fileFraction, double elapsedSeconds);

// The results log as the log viewer shows it: its jobs (a blank line starts each), newest first, each
// with its lines as their fields (CSV, a quoted field may hold commas and doubled quotes).
// A "WARNING," line (the system failed a write of the job's files) is the job's, not a file's:
// it is kept apart, as its fields, and counts as no file.
struct LogJob {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::vector<std::string>> warnings;
  int failed = 0;
};
std::vector<LogJob> ParseResultsLog(std::string_view text);

// ---- the naming dialogs ----------------------------------------------------------------------

// The fields a naming dialog offers, in field-code order; the source side has no CutID.
std::vector<std::string_view> NamingFieldNames(NamingSide side);

// A stored separator as the person sees it: every "/" is a space.
std::string ShownSeparator(std::string_view stored);

// The separator option (0 " - ", 1 "-", 2 "_", 3 the person's own) a stored separator selects.
int SeparatorOption(std::string_view storedSeparator);

// "Artist - Title.wav": the names of the chosen fields (code 0 is none) joined by the separator;
// a destination name with track numbers starts "01 ".
std::string NamingExample(NamingSide side, const std::array<int, 6>& fields, std::string_view storedSeparator,
                          bool trackNumbers = false);

// The field order after the dialog's Ok: positions 1 to 6 take the six choices; a stored order
// shorter than six positions is lengthened (a choice is never dropped), a seventh position stays.
std::string FieldOrderAfterOk(std::string_view fieldOrder, const std::array<int, 6>& fields);

// The field code at position i (0-based) of a field order; 0 for none, a missing position or a
// code the side does not offer.
int FieldAt(NamingSide side, std::string_view fieldOrder, std::size_t i);

// The source dialog's field order on opening: an empty order or one longer than six positions is
// "123456".
std::string SourceFieldOrderOnOpen(std::string_view fieldOrder);

}  // namespace airfoldex::gui
