#include "gui/help_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

namespace airfoldex::gui {

std::optional<QString> FindManual() {
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const QString& candidate : {bin.filePath(QStringLiteral("manual.md")),
                                   bin.filePath(QStringLiteral("../share/airfoldex/manual.md")),
                                   QStringLiteral(AIRFOLDEX_SOURCE_MANUAL)}) {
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
  auto* text = new QTextBrowser(this);
  text->setObjectName(QStringLiteral("txtManual"));
  text->setOpenExternalLinks(true);
  text->setMarkdown(markdown);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  // About as wide as a page of text and forty lines high.
  resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 40);
}

}  // namespace airfoldex::gui
