/*
 * Shows the text RecordText makes of one file's report, read only and in a fixed-pitch face, with
 * a single Close button.
 */
#include "gui/record_dialog.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "gui/window_rules.h"

namespace airfoldex::gui {

RecordDialog::RecordDialog(const FileReport& report, QWidget* parent)
    : QDialog(parent), text_(QString::fromStdString(RecordText(report))) {
  setObjectName(QStringLiteral("frmRecord"));
  setWindowTitle(QStringLiteral("File Details - ") + QString::fromStdString(report.name));
  auto* text = new QPlainTextEdit(text_, this);
  text->setObjectName(QStringLiteral("txtRecord"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The labels are padded to one width: a fixed-pitch face keeps the values in one column.
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, so both it and Escape close the dialog through reject.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  const QFontMetrics metrics(text->font());
  // Sized from the face: about 90 average characters wide and 30 lines high, whatever the system
  // font.
  resize(metrics.averageCharWidth() * 90, metrics.height() * 30);
}

QString RecordDialog::Text() const { return text_; }

}  // namespace airfoldex::gui
