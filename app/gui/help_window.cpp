#include "gui/help_window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "model/platform.h"
#include "settings/startup.h"

namespace airfoldex::gui {

std::optional<QString> FindManual() {
  // Beside the program or in an installation's share/airfoldex; a build run from its folder falls
  // back on the source tree's.
  const std::filesystem::path shipped = ShippedFile(ProgramFolder(), "manual.md");
  for (const QString& candidate :
       {QString::fromStdString(PathUtf8(shipped)), QStringLiteral(AIRFOLDEX_SOURCE_MANUAL)}) {
    if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).absoluteFilePath();
  }
  return std::nullopt;
}

std::optional<QString> ReadManual() {
  const auto path = FindManual();
  if (!path) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

HelpWindow::HelpWindow(const QString& markdown, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Airfoldex Help Manual"));
  text_ = new QTextBrowser(this);
  text_->setObjectName(QStringLiteral("txtManual"));
  text_->setOpenExternalLinks(true);
  // Its pictures lie beside the manual (images/...).
  const auto manualPath = FindManual();
  const QString folder = manualPath ? QFileInfo(*manualPath).absolutePath() : QString();
  if (manualPath) text_->setSearchPaths({folder});
  text_->setMarkdown(markdown);
  // A picture wider than a page of text is shown at that width (the window's pictures are as
  // wide as the window).
  const int widest = fontMetrics().averageCharWidth() * 90;
  QTextCursor pictures(text_->document());
  for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QImage picture(QDir(folder).filePath(image.name()));
      if (picture.isNull() || picture.width() <= widest) continue;
      image.setWidth(widest);
      image.setHeight(static_cast<double>(picture.height()) * widest / picture.width());
      pictures.setPosition(fragment.position());
      pictures.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      pictures.setCharFormat(image);
    }
  }

  // The contents: every heading of the manual, nested by level; a click goes there.
  contents_ = new QTreeWidget(this);
  contents_->setObjectName(QStringLiteral("lstContents"));
  contents_->setHeaderHidden(true);
  QList<QTreeWidgetItem*> parents;  // the last item of each level
  for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level <= 0 || level > 3) continue;
    while (parents.size() >= level) parents.removeLast();
    auto* item = parents.isEmpty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.last());
    item->setText(0, block.text());
    item->setData(0, Qt::UserRole, block.position());
    while (parents.size() < level - 1) parents.append(item);  // a level skipped
    parents.append(item);
  }
  contents_->expandToDepth(0);
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ShowPosition(item->data(0, Qt::UserRole).toInt()); });

  // Search: Enter finds the next place that holds the words, from the top again after the last.
  auto* lblFind = new QLabel(QStringLiteral("&Find:"), this);
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("txtFind"));
  find_->setPlaceholderText(QStringLiteral("a word or message, then Enter"));
  find_->setClearButtonEnabled(true);
  lblFind->setBuddy(find_);
  found_ = new QLabel(this);
  found_->setObjectName(QStringLiteral("lblFound"));
  connect(find_, &QLineEdit::returnPressed, this, [this] { FindNext(find_->text()); });

  auto* split = new QSplitter(this);
  split->addWidget(contents_);
  split->addWidget(text_);
  split->setStretchFactor(1, 1);
  const int em = fontMetrics().averageCharWidth();
  split->setSizes({em * 34, em * 100});

  auto* findRow = new QHBoxLayout;
  findRow->addWidget(lblFind);
  findRow->addWidget(find_, 1);
  findRow->addWidget(found_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(findRow);
  layout->addWidget(split, 1);
  layout->addWidget(buttons);
  // A page of text beside the contents, forty lines high.
  resize(em * 140, fontMetrics().height() * 40);
}

void HelpWindow::ShowPosition(int position) {
  QTextCursor cursor(text_->document());
  cursor.setPosition(position);
  text_->setTextCursor(cursor);
  // The heading at the top of the view, not merely somewhere in it.
  text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
  text_->ensureCursorVisible();
}

bool HelpWindow::FindNext(const QString& words) {
  if (words.trimmed().isEmpty()) return false;
  bool found = text_->find(words);
  if (!found) {
    // From the top again.
    QTextCursor start(text_->document());
    text_->setTextCursor(start);
    found = text_->find(words);
  }
  found_->setText(found ? QString() : QStringLiteral("not found"));
  return found;
}

}  // namespace airfoldex::gui
