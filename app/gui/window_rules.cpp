#include "gui/window_rules.h"

#include <filesystem>

#include "engine/results_log.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/time_text.h"

namespace airfoldex::gui {

std::string AutomaticLogPath(std::string_view destinationFolder, const LocalDateTime& now) {
  std::string stamp;
  for (const char c : GeneralDateText(now)) {
    if (c == '/' || c == ':') continue;
    stamp += c == ' ' ? '-' : c;
  }
  return (UserPath(destinationFolder) / ("ZorbLog-" + stamp + ".txt")).string();
}

std::string ClampLevelText(std::string_view text) {
  const double value = ReadNumberPrefix(text);
  if (value > 32767) return "32767";
  if (value < -32768) return "-32768";
  return std::string(text);
}

RenameBoxes ClickRenameBox(RenameBoxes boxes, RenameBox clicked, bool checked) {
  const bool listSide = boxes.cutRename || boxes.fileRename;
  const bool otherSideChecked = clicked == RenameBox::AutoIncrement ? listSide : boxes.autoIncrement;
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
  if (stored.autoIncrement) boxes = ClickRenameBox(boxes, RenameBox::AutoIncrement, true);
  if (stored.cutRename) boxes = ClickRenameBox(boxes, RenameBox::CutRename, true);
  if (stored.fileRename) boxes = ClickRenameBox(boxes, RenameBox::FileRename, true);
  return boxes;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  if (args.empty()) return out;
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
  const std::string first = ToLowerAscii(args.front());
  if (first == "--help" || first == "-h") {
    out.help = true;
  } else if (first == "--version") {
    out.version = true;
  } else if (first == "--manual") {
    out.manual = true;
  } else if (first == "--script" || ReplaceAll(ToLowerAscii(line), "\\", "/").starts_with("/script")) {
    // "/script NAME": the name is what follows "/script" and one separator.
    const std::size_t from = first == "--script" ? first.size() + 1 : 8;
    out.scriptName = line.size() > from ? std::string(TrimBlanks(line.substr(from))) : std::string();
    out.unattended = !out.scriptName.empty();
    if (!out.unattended) out.error = "A scripted run needs the name of its script: airfoldex /script NAME";
  } else {
    out.error = "Unknown argument \"" + args.front() + "\". airfoldex --help tells what it takes.";
  }
  return out;
}

FileLine DescribeFile(const FileReport& report) {
  switch (report.result) {
    case FileReport::Result::Passed:
      return {"ok", report.destination != report.name ? report.destination : std::string()};
    case FileReport::Result::Failed:
      return {"FAILED", report.reason};
    case FileReport::Result::Skipped:
      break;
  }
  return {"not converted", "the job was stopped"};
}

std::vector<std::string_view> NamingFieldNames(NamingSide side) {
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
  return 3;
}

std::string NamingExample(NamingSide side, const std::array<int, 6>& fields, std::string_view storedSeparator,
                          bool trackNumbers) {
  const auto names = NamingFieldNames(side);
  const std::string sep = ShownSeparator(storedSeparator);
  std::string out;
  for (const int f : fields) {
    if (f <= 0 || static_cast<std::size_t>(f) >= names.size()) continue;
    out += std::string(names[static_cast<std::size_t>(f)]) + sep;
  }
  if (!sep.empty() && out.ends_with(sep)) out.resize(out.size() - sep.size());
  if (trackNumbers && side == NamingSide::Destination) out.insert(0, "01 ");
  return out + ".wav";
}

std::string FieldOrderAfterOk(std::string_view fieldOrder, const std::array<int, 6>& fields) {
  std::string out(fieldOrder);
  if (out.size() < fields.size()) out.resize(fields.size(), '0');
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out[i] = fields[i] >= 0 && fields[i] <= 9 ? static_cast<char>('0' + fields[i]) : '0';
  }
  return out;
}

int FieldAt(NamingSide side, std::string_view fieldOrder, std::size_t i) {
  if (i >= fieldOrder.size() || fieldOrder[i] < '0' || fieldOrder[i] > '9') return 0;
  const int code = fieldOrder[i] - '0';
  return static_cast<std::size_t>(code) < NamingFieldNames(side).size() ? code : 0;
}

std::string SourceFieldOrderOnOpen(std::string_view fieldOrder) {
  if (fieldOrder.size() > 6 || TrimBlanks(fieldOrder).empty()) return "123456";
  return std::string(fieldOrder);
}

}  // namespace airfoldex::gui
