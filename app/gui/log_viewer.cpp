#include "gui/log_viewer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "gui/prompts.h"
#include "gui/window_rules.h"

namespace airfoldex::gui {

namespace {

// The log's fields: outcome, destination, source, cut, title, artist, user defined, intro, segue,
// length, ending, time, and why (the reason of a failure, or a success's warnings).
constexpr const char* kColumns[] = {"Result", "Destination",  "Source", "Cut",   "Title",
                                    "Artist", "User Defined", "Intro",  "Segue", "Length",
                                    "Ending", "Time",         "Why"};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// A log larger than this is shown from its end: the newest jobs are the ones looked for, and the
// window makes a line of the table for every line it reads (about 40,000 lines here).
constexpr qint64 kMostShown = 8 * 1024 * 1024;

QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LogViewer::LogViewer(const QString& path, Prompts& prompts, QWidget* parent)
    : QDialog(parent), path_(path), prompts_(prompts) {
  setObjectName(QStringLiteral("frmLogViewer"));
  setWindowTitle(QStringLiteral("Results Log - ") + QFileInfo(path).fileName());

  QByteArray bytes;
  bool cut = false;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    if (file.size() > kMostShown) {
      file.seek(file.size() - kMostShown);
      file.readLine();  // from the first whole line
      cut = true;
    }
    bytes = file.readAll();
  }
  const std::vector<LogJob> jobs = ParseResultsLog(std::string_view(bytes.constData(), bytes.size()));

  auto* tree = new QTreeWidget(this);
  tree->setObjectName(QStringLiteral("lstLog"));
  tree->setColumnCount(kColumnCount);
  QStringList titles;
  for (const char* t : kColumns) titles << QString::fromLatin1(t);
  tree->setHeaderLabels(titles);
  tree->setUniformRowHeights(true);
  tree->setAlternatingRowColors(true);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const QIcon failedIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
  const QIcon warningIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  int number = static_cast<int>(jobs.size());
  for (const LogJob& job : jobs) {
    // A job's time is that of its last file's line.
    const std::string when =
        !job.lines.empty() && job.lines.back().size() > 11 ? job.lines.back()[11] : std::string();
    auto* top = new QTreeWidgetItem(tree);
    top->setText(0, QStringLiteral("Job %1").arg(number--));
    top->setText(1, QStringLiteral("%1 files, %2 failed").arg(job.lines.size()).arg(job.failed));
    top->setText(11, Q(when));
    top->setFirstColumnSpanned(false);
    QFont bold = top->font(0);
    bold.setBold(true);
    for (int c = 0; c < kColumnCount; ++c) top->setFont(c, bold);
    if (job.failed > 0) {
      top->setIcon(0, failedIcon);
    } else if (!job.warnings.empty()) {
      top->setIcon(0, warningIcon);
    }
    // What the job says of itself comes first, marked, across the whole row so that it is read.
    for (const auto& fields : job.warnings) {
      auto* item = new QTreeWidgetItem(top);
      std::string text = fields.front();
      if (fields.size() > 2) text += " (" + fields[2] + ")";
      if (fields.size() > 1) text += ": " + fields[1];
      item->setText(0, Q(text));
      item->setToolTip(0, Q(text));
      item->setFirstColumnSpanned(true);
      item->setIcon(0, warningIcon);
      for (int c = 0; c < kColumnCount; ++c) {
        item->setBackground(c, QColor(0xfa, 0xee, 0xc0));
        item->setForeground(c, QColor(0x5a, 0x40, 0x00));
      }
    }
    for (const auto& fields : job.lines) {
      auto* item = new QTreeWidgetItem(top);
      for (int c = 0; c < kColumnCount && c < static_cast<int>(fields.size()); ++c) {
        item->setText(c, Q(fields[static_cast<std::size_t>(c)]));
      }
      // The reason or the warnings are long: their whole text in the tip.
      item->setToolTip(kColumnCount - 1, item->text(kColumnCount - 1));
      if (fields.front() == "FAILED") {
        // Marked by its icon and its colours: light red under dark text, readable on any theme.
        item->setIcon(0, failedIcon);
        for (int c = 0; c < kColumnCount; ++c) {
          item->setBackground(c, QColor(0xfa, 0xd2, 0xd2));
          item->setForeground(c, QColor(0x7a, 0x10, 0x10));
        }
      }
    }
  }
  // The newest job open, the older ones folded.
  if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
  const int em = tree->fontMetrics().averageCharWidth();
  const int widths[kColumnCount] = {20, 20, 20, 9, 20, 16, 12, 6, 6, 7, 7, 21, 40};
  for (int c = 0; c < kColumnCount; ++c) tree->setColumnWidth(c, em * widths[c]);

  auto* summary = new QLabel(this);
  summary->setObjectName(QStringLiteral("lblLogSummary"));
  summary->setText(
      QStringLiteral("%1: %2, newest first%3")
          .arg(QFileInfo(path).absoluteFilePath())
          .arg(jobs.size() == 1 ? QStringLiteral("1 job") : QStringLiteral("%1 jobs").arg(jobs.size()))
          .arg(
              cut ? QStringLiteral(
                        " (the log is large: its last 8 MiB are shown; \"Open in Text Viewer\" shows it all)")
                  : QString()));
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* open = new QPushButton(QStringLiteral("Open in &Text Viewer"), this);
  open->setObjectName(QStringLiteral("cmdOpenText"));
  open->setToolTip(QStringLiteral("Open the results log with the desktop's program for text files."));
  open->setAutoDefault(false);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("cmdCloseLog"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(open, &QPushButton::clicked, this, [this] {
    if (!prompts_.OpenUrl(QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()))) {
      prompts_.Message(
          this, QStringLiteral("Airfoldex"),
          QStringLiteral("No program to show text files was found. The results log is %1").arg(path_),
          MessageIcon::Exclamation, MessageButtons::Ok);
    }
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary);
  layout->addWidget(tree, 1);
  layout->addLayout(buttons);
  resize(em * 150, tree->fontMetrics().height() * 32);
}

}  // namespace airfoldex::gui
