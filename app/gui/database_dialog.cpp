/*
 * Shows the "Database Location" dialog: a path field, a "..." button that opens a file prompt, and
 * an Ok button. Every change to the path is written at once to the DBFFile value of
 * kSettingsSection through store_, whether it is typed or picked in the prompt. As a result, the
 * last path stays stored however the dialog is closed. Path() hands the field's text to the
 * caller. Prompts supplies both the file chooser and the message shown when the chooser is
 * cancelled.
 */
#include "gui/database_dialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "gui/prompts.h"
#include "gui/widgets.h"

namespace airfoldex::gui {

DatabaseDialog::DatabaseDialog(const QString& path, SettingsStore& store, Prompts& prompts, QWidget* parent)
    : QDialog(parent), store_(store), prompts_(prompts) {
  setObjectName(QStringLiteral("frmDatabase"));
  setWindowTitle(QStringLiteral("Database Location"));

  auto* lblName = new QLabel(QStringLiteral("DBase:"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  txtDBF_ = new QLineEdit(path, this);
  txtDBF_->setObjectName(QStringLiteral("txtDBF"));
  // Makes the field roughly 48 average characters wide, so a typical full path fits without
  // scrolling.
  txtDBF_->setMinimumWidth(txtDBF_->fontMetrics().averageCharWidth() * 48);
  lblName->setBuddy(txtDBF_);
  auto* cmdFind = new QPushButton(QStringLiteral("..."), this);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  NarrowBrowseButton(cmdFind);
  auto* lblMessage = new QLabel(QStringLiteral("Please locate the database."), this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  auto* cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  cmdOk->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(txtDBF_, 0, 1);
  grid->addWidget(cmdFind, 0, 2);
  grid->addWidget(lblMessage, 1, 1);
  grid->addWidget(cmdOk, 1, 2);
  grid->setColumnStretch(1, 1);

  // textEdited fires only for the person's own edits, not for setText, which is why OnFind calls
  // OnPathEdited itself after it fills in a chosen path.
  connect(txtDBF_, &QLineEdit::textEdited, this, &DatabaseDialog::OnPathEdited);
  connect(cmdFind, &QPushButton::clicked, this, &DatabaseDialog::OnFind);
  // Ok only closes the dialog; the path is not checked here and has already been stored.
  connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

QString DatabaseDialog::Path() const { return txtDBF_->text(); }

void DatabaseDialog::OnPathEdited(const QString& text) {
  // The path is stored as UTF-8 text on every keystroke, so partial paths are stored too while the
  // person types.
  store_.WriteSetting(kSettingsSection, "DBFFile", text.toStdString());
}

void DatabaseDialog::OnFind() {
  // The dialog starts where the current database is, else in the person's home folder.
  const QFileInfo current(txtDBF_->text());
  FileRequest request;
  request.mode = FileRequest::Mode::Open;
  request.title = QStringLiteral("DBF file:");
  request.filters = {QStringLiteral("DBF Files (*.dbf *.DBF)"), QStringLiteral("Text Files (*.txt)"),
                     QStringLiteral("All Files (*)")};
  // For example, a field holding "/data/lib.dbf" whose folder /data exists starts the chooser in
  // /data; an empty field, or one whose folder is gone, starts it in the home folder.
  request.folder =
      !txtDBF_->text().isEmpty() && current.dir().exists() ? current.absolutePath() : QDir::homePath();
  const auto chosen = prompts_.File(this, request);
  // A cancelled chooser leaves both the field and the stored setting unchanged.
  if (!chosen) {
    prompts_.Message(this, QStringLiteral("Airfoldex"),
                     QStringLiteral("No file selected. You cancelled the dialog box"), MessageIcon::None,
                     MessageButtons::Ok);
    return;
  }
  txtDBF_->setText(*chosen);
  OnPathEdited(*chosen);
}

}  // namespace airfoldex::gui
