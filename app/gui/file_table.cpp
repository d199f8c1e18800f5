/*
 * Holds the results list as a Qt table model. Add packs each file's FileReport into one string of
 * separator-terminated fields, and Cell, data and Report read those fields back from it on demand.
 * The index, count, result, tone and flags stay as plain members of Row. The order in which Add
 * writes fields must match the Field enum, because FieldOf finds a field by counting separators.
 * FileTableProxy shows all rows, only failures or only warnings, and sorts by the natural order of
 * the displayed text. RowText and HeaderText give tab-separated lines.
 */
#include "gui/file_table.h"

#include <QtGui/QColor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <cstdlib>
#include <string_view>

namespace airfoldex::gui {

namespace {

// Converts a UTF-8 view to a QString using its explicit size, so the view need not be
// NUL-terminated.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One title per displayed column, in the same order as kFieldOfColumn in Cell and the kCol
// constants.
constexpr const char* kTitles[kFileColumns] = {
    "#",          "File",    "Result", "Written as / why it failed",
    "Warnings",   "Cut",     "Title",  "Artist",
    "Intro",      "Segue",   "Length", "Ending",
    "Start Date", "End Date"};

// The colours of a row: light tints under dark text, so they read the same on any theme (the text
// stays dark where a theme's own text is light, and a dark theme's text never lands on a tint).
struct Tint {
  QColor background, text;
};
// Plain without preview returns default QColors, which are invalid, so data() gives no colour and
// the theme's own colours apply. The preview tint is used only when the tone is Plain.
Tint TintOf(LineTone tone, bool preview) {
  switch (tone) {
    case LineTone::Good:
      return {QColor(0xdc, 0xf2, 0xe0), QColor(0x14, 0x53, 0x2d)};
    case LineTone::Warned:
      return {QColor(0xff, 0xec, 0xb3), QColor(0x4a, 0x36, 0x00)};
    case LineTone::Failed:
      return {QColor(0xfa, 0xd2, 0xd2), QColor(0x7a, 0x10, 0x10)};
    case LineTone::Plain:
      break;
  }
  if (preview) return {QColor(0xe1, 0xea, 0xfa), QColor(0x1d, 0x3f, 0x73)};
  return {};
}

}  // namespace

int FileTableModel::rowCount(const QModelIndex& parent) const {
  // The model is a flat list: only the invisible root has rows, and no cell has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kFileColumns;
}

namespace {

// The fields of a packed row, in their order.
enum Field {
  kName,
  kDestination,
  kReason,
  kLineResult,
  kLineDetails,
  kLineWarnings,
  kCut,
  kTitle,
  kArtist,
  kIntro,
  kSegue,
  kLength,
  kEnding,
  kStartDate,
  kEndDate,
  kUserDef,
  kFiles,
  kSourceChunks,
  kDestinationChunks,
  kWarnings,
  kNotes,
  kFields
};
// The ASCII unit, record and group separators; each field, list item and note part ends with one
// of them rather than being separated by it.
constexpr char kFieldEnd = '\x1f';  // ends each field
constexpr char kItemEnd = '\x1e';   // ends each item of a list field
constexpr char kPartEnd = '\x1d';   // ends each part of a note

// A text as a packed row keeps it: the three separators cannot be part of it.
void Put(std::string& out, std::string_view text, char end) {
  // A separator inside a text becomes '?', so the text can never shift the fields after it.
  for (const char c : text) out.push_back(c == kFieldEnd || c == kItemEnd || c == kPartEnd ? '?' : c);
  out.push_back(end);
}

// Each item ends with kItemEnd and kFieldEnd closes the list, so an empty list is just kFieldEnd;
// for example, {"a","b"} becomes a, kItemEnd, b, kItemEnd, kFieldEnd.
void PutList(std::string& out, const std::vector<std::string>& items) {
  for (const auto& item : items) Put(out, item, kItemEnd);
  out.push_back(kFieldEnd);
}

std::string_view FieldOf(std::string_view text, int field) {
  std::size_t at = 0;
  // Skips field separators one at a time; for example, field 2 of "a|b|c|" (with | as kFieldEnd)
  // starts after the second separator and is "c".
  for (int f = 0; f < field; ++f) at = text.find(kFieldEnd, at) + 1;
  return text.substr(at, text.find(kFieldEnd, at) - at);
}

// Every item is terminated by the separator, so "x;y;" gives x and y, an empty list gives no
// items, and an empty item between two separators comes back as "".
std::vector<std::string> Split(std::string_view list, char end) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t stop = list.find(end, at);
    out.emplace_back(list.substr(at, stop - at));
    at = stop + 1;
  }
  return out;
}

}  // namespace

QString FileTableModel::Cell(const Row& row, int column) const {
  // Maps display columns to packed fields. The index column has -1 and is answered from row.index
  // before any lookup. The Result, details and Warnings columns show the DescribeFile texts, not
  // the raw reason.
  static constexpr int kFieldOfColumn[kFileColumns] = {
      -1,      kName,  kLineResult, kLineDetails, kLineWarnings, kCut,       kTitle,
      kArtist, kIntro, kSegue,      kLength,      kEnding,       kStartDate, kEndDate};
  if (column < 0 || column >= kFileColumns) return {};
  if (column == kColIndex) return QString::number(row.index);
  return Q(FieldOf(row.text, kFieldOfColumn[column]));
}

// Rebuilds a FileReport from the packed text. Notes always come back in r.notes, whichever source
// Add packed them from.
FileReport FileTableModel::Report(int at) const {
  const Row& row = rows_[static_cast<std::size_t>(at)];
  const std::string_view text = row.text;
  const auto field = [&](int f) { return std::string(FieldOf(text, f)); };
  FileReport r;
  r.index = row.index;
  r.count = row.count;
  r.result = row.result;
  r.preview = row.preview;
  r.verified = row.verified;
  r.name = field(kName);
  r.destination = field(kDestination);
  r.reason = field(kReason);
  WrittenRecord& w = r.record;
  w.cut = field(kCut);
  w.title = field(kTitle);
  w.artist = field(kArtist);
  w.intro = field(kIntro);
  w.segue = field(kSegue);
  w.length = field(kLength);
  w.ending = field(kEnding);
  w.startDate = field(kStartDate);
  w.endDate = field(kEndDate);
  w.userDef = field(kUserDef);
  w.files = Split(FieldOf(text, kFiles), kItemEnd);
  w.sourceChunks = Split(FieldOf(text, kSourceChunks), kItemEnd);
  w.destinationChunks = Split(FieldOf(text, kDestinationChunks), kItemEnd);
  r.warnings = Split(FieldOf(text, kWarnings), kItemEnd);
  // A note packs as code, chunk, offset and text, each ended by kPartEnd, so it splits into
  // exactly four parts; anything else is dropped, and the offset is parsed back as a base-10
  // number.
  for (const auto& note : Split(FieldOf(text, kNotes), kItemEnd)) {
    const auto parts = Split(note, kPartEnd);
    if (parts.size() != 4) continue;
    r.notes.push_back(Diagnostic{parts[0], parts[1], std::strtoull(parts[2].c_str(), nullptr, 10), parts[3]});
  }
  return r;
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const std::string_view text = row.text;
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return Cell(row, column);
    case Qt::ToolTipRole: {
      if (column == kColResult) {
        // The Result tooltip repeats the outcome text and points to the double-click that opens
        // the full report.
        return Q(FieldOf(text, kLineResult)) + QStringLiteral("\nDouble-click for all this file carries.");
      }
      if (column == kColWarnings) {
        QStringList warnings;
        // The Warnings tooltip lists every warning on its own line, instead of the column's packed
        // summary.
        for (const auto& w : Split(FieldOf(text, kWarnings), kItemEnd)) warnings << Q(w);
        return warnings.join(QLatin1Char('\n'));
      }
      // The whole text where a column is too narrow for it.
      return column == kColIndex ? QVariant() : QVariant(Cell(row, column));
    }
    case Qt::TextAlignmentRole:
      return column == kColIndex ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::DecorationRole: {
      // The outcome has its icon too: a failure or a warning does not rest on colour alone.
      if (column != kColResult) return {};
      QStyle* style = QApplication::style();
      switch (row.tone) {
        case LineTone::Failed:
          return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case LineTone::Warned:
          return style->standardIcon(QStyle::SP_MessageBoxWarning);
        default:
          return {};
      }
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
      // Background and text colour come from the same tint, so a coloured cell always gets its
      // matching dark text and never the theme's text colour.
      const Tint tint = TintOf(row.tone, row.preview);
      if (!tint.background.isValid()) return {};
      // A failure or a warning marks the whole row; a plain result only its own cell.
      const bool wholeRow = row.tone == LineTone::Failed || row.tone == LineTone::Warned;
      // For example, a Good row tints only its Result cell, while a Failed row tints every cell.
      if (!wholeRow && column != kColResult) return {};
      return role == Qt::BackgroundRole ? tint.background : tint.text;
    }
    case kReportRole:
      // The source row number lets a view that sits behind the proxy find the row to pass to
      // Report.
      return index.row();
    default:
      return {};
  }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kFileColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kTitles[section]);
  if (role == Qt::ToolTipRole) {
    return QStringLiteral(
        "Click a column's title to sort the list by it. Double-click a file for all it carries.");
  }
  return {};
}

void FileTableModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void FileTableModel::Add(std::vector<FileReport> reports) {
  // An empty batch returns before beginInsertRows, so views receive no insert signals for it.
  if (reports.empty()) return;
  const int at = rowCount();
  // All rows of a batch go in as one insertion at the end, so views update once per batch, not
  // once per file.
  beginInsertRows({}, at, at + static_cast<int>(reports.size()) - 1);
  rows_.reserve(rows_.size() + reports.size());
  for (const auto& report : reports) {
    const FileLine line = DescribeFile(report);
    const WrittenRecord& w = report.record;
    Row row;
    row.index = report.index;
    row.count = report.count;
    row.result = report.result;
    row.tone = line.tone;
    row.preview = report.preview;
    row.verified = report.verified;
    std::string& t = row.text;
    // The order of these texts must match the Field enum from kName to kUserDef; the lists and
    // notes that follow fill kFiles to kNotes.
    for (const std::string* text : {&report.name, &report.destination, &report.reason, &line.result,
                                    &line.details, &line.warnings, &w.cut, &w.title, &w.artist, &w.intro,
                                    &w.segue, &w.length, &w.ending, &w.startDate, &w.endDate, &w.userDef}) {
      Put(t, *text, kFieldEnd);
    }
    PutList(t, w.files);
    PutList(t, w.sourceChunks);
    PutList(t, w.destinationChunks);
    PutList(t, report.warnings);
    // The report's own notes are used when it has any; otherwise, when a diagnostics list is
    // present, that list is packed instead.
    const Diagnostics& notes =
        !report.notes.empty() || !report.diagnostics ? report.notes : *report.diagnostics;
    for (const auto& d : notes) {
      std::string note;
      Put(note, d.code, kPartEnd);
      Put(note, d.chunk, kPartEnd);
      Put(note, std::to_string(d.offset), kPartEnd);
      Put(note, d.text, kPartEnd);
      t += note;
      t.push_back(kItemEnd);
    }
    t.push_back(kFieldEnd);
    // Trims each row's string to its length, since one row is kept for every file processed.
    t.shrink_to_fit();
    rows_.push_back(std::move(row));
  }
  endInsertRows();
}

QString FileTableModel::RowText(int row) const {
  QStringList cells;
  for (int c = 0; c < kFileColumns; ++c) cells << Cell(rows_[static_cast<std::size_t>(row)], c);
  return cells.join(QLatin1Char('\t'));
}

QString FileTableModel::HeaderText() const {
  QStringList cells;
  for (const char* title : kTitles) cells << QString::fromLatin1(title);
  return cells.join(QLatin1Char('\t'));
}

void FileTableProxy::SetFilter(FileFilter filter) {
  filter_ = filter;
  // Makes the proxy run filterAcceptsRow again for every row under the new filter.
  invalidateFilter();
}

bool FileTableProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (filter_ == FileFilter::All) return true;
  const auto* model = static_cast<const FileTableModel*>(sourceModel());
  const LineTone tone = model->Tone(sourceRow);
  // The Failures filter keeps only Failed rows; any other filter except All keeps only Warned
  // rows.
  return filter_ == FileFilter::Failures ? tone == LineTone::Failed : tone == LineTone::Warned;
}

bool FileTableProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  // Compares the displayed texts in natural order, so "File 2" sorts before "File 10"; equal texts
  // fall back to the source row order, which keeps ties in the order they were added.
  const std::string a = left.data().toString().toStdString(), b = right.data().toString().toStdString();
  if (NaturalLess(a, b)) return true;
  if (NaturalLess(b, a)) return false;
  return left.row() < right.row();
}

}  // namespace airfoldex::gui
