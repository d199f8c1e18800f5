#include "gui/file_table.h"

#include <QtGui/QColor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace airfoldex::gui {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kFileColumns;
}

QString FileTableModel::Cell(const Row& row, int column) const {
  const FileReport& report = row.report;
  const WrittenRecord& r = report.record;
  switch (column) {
    case kColIndex:
      return QString::number(report.index);
    case kColFile:
      return Q(report.name);
    case kColResult:
      return Q(row.line.result);
    case kColDetails:
      return Q(row.line.details);
    case kColWarnings:
      return Q(row.line.warnings);
    case kColCut:
      return Q(r.cut);
    case kColTitle:
      return Q(r.title);
    case kColArtist:
      return Q(r.artist);
    case kColIntro:
      return Q(r.intro);
    case kColSegue:
      return Q(r.segue);
    case kColLength:
      return Q(r.length);
    case kColEnding:
      return Q(r.ending);
    case kColStart:
      return Q(r.startDate);
    case kColEnd:
      return Q(r.endDate);
    default:
      return {};
  }
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return Cell(row, column);
    case Qt::ToolTipRole: {
      if (column == kColResult) {
        return Q(row.line.result) + QStringLiteral("\nDouble-click for all this file carries.");
      }
      if (column == kColWarnings) {
        QStringList warnings;
        for (const auto& w : row.report.warnings) warnings << Q(w);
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
      switch (row.line.tone) {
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
      const Tint tint = TintOf(row.line.tone, row.report.preview);
      if (!tint.background.isValid()) return {};
      // A failure or a warning marks the whole row; a plain result only its own cell.
      const bool wholeRow = row.line.tone == LineTone::Failed || row.line.tone == LineTone::Warned;
      if (!wholeRow && column != kColResult) return {};
      return role == Qt::BackgroundRole ? tint.background : tint.text;
    }
    case kReportRole:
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

void FileTableModel::Add(FileReport report) {
  const int at = rowCount();
  beginInsertRows({}, at, at);
  FileLine line = DescribeFile(report);
  rows_.push_back({std::move(report), std::move(line)});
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
  invalidateFilter();
}

bool FileTableProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (filter_ == FileFilter::All) return true;
  const auto* model = static_cast<const FileTableModel*>(sourceModel());
  const LineTone tone = model->Tone(sourceRow);
  return filter_ == FileFilter::Failures ? tone == LineTone::Failed : tone == LineTone::Warned;
}

bool FileTableProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const std::string a = left.data().toString().toStdString(), b = right.data().toString().toStdString();
  if (NaturalLess(a, b)) return true;
  if (NaturalLess(b, a)) return false;
  return left.row() < right.row();
}

}  // namespace airfoldex::gui
