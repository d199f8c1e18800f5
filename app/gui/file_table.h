#pragma once

// The job's table of files: one row per source file with its outcome, what was written (or would
// be, in a preview) or why it failed, its warnings and the record its destination carries. The
// model keeps the reports; the proxy sorts as a person reads and filters by outcome.

#include <QtCore/QAbstractTableModel>
#include <QtCore/QSortFilterProxyModel>
#include <vector>

#include "engine/user_interface.h"
#include "gui/window_rules.h"

namespace airfoldex::gui {

// The columns of the table.
enum FileColumn {
  kColIndex,
  kColFile,
  kColResult,
  kColDetails,
  kColWarnings,
  kColCut,
  kColTitle,
  kColArtist,
  kColIntro,
  kColSegue,
  kColLength,
  kColEnding,
  kColStart,
  kColEnd,
  kFileColumns
};

// Where a row keeps the place of its file's report (an int) in the model.
inline constexpr int kReportRole = Qt::UserRole;

class FileTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Clear();
  // Adds the files' rows at the end, in one insertion (a sorted view places each batch at once,
  // not each row); the reports keep what the details of the files show.
  void Add(std::vector<FileReport> reports);
  // The file's report as it ended, for its details.
  FileReport Report(int row) const;
  LineTone Tone(int row) const { return rows_[static_cast<std::size_t>(row)].tone; }
  // The row as one line of text, its cells separated by tabs (for the clipboard).
  QString RowText(int row) const;
  QString HeaderText() const;

 private:
  // A row is kept as one text (its report's fields and the texts of its line, each ended by a
  // separator) beside a few numbers: a library of 100,000 items takes a few tens of MiB.
  struct Row {
    int index = 0, count = 0;
    FileReport::Result result = FileReport::Result::Skipped;
    LineTone tone = LineTone::Plain;
    bool preview = false, verified = false;
    std::string text;
  };
  QString Cell(const Row& row, int column) const;
  std::vector<Row> rows_;
};

// What the table shows: every file, only the failures, or the files with warnings.
enum class FileFilter { All, Failures, Warnings };

class FileTableProxy final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetFilter(FileFilter filter);
  FileFilter Filter() const { return filter_; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  // Numbers by their value, letters without regard to case; equal cells keep the order the files
  // ended in.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  FileFilter filter_ = FileFilter::All;
};

}  // namespace airfoldex::gui
