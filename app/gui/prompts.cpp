/*
 * Turns the window's questions into desktop dialogs. The prompt enums are mapped onto QMessageBox
 * icons and standard buttons, and the box makers build boxes without showing them. DesktopPrompts
 * then shows those boxes modally and maps the button pressed back to a MessageAnswer. The file and
 * folder pickers return nothing when the person cancels, so a caller tests the optional rather
 * than an empty string.
 */
#include "gui/prompts.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

namespace airfoldex::gui {

namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Critical:
      return QMessageBox::Critical;
    case MessageIcon::Question:
      return QMessageBox::Question;
  }
  // Reached only by a value outside the listed enumerators; such a box gets no icon.
  return QMessageBox::NoIcon;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& title, const QString& text,
                                            MessageIcon icon, MessageButtons buttons) {
  QString body = text;
  // The pairs are replaced before lone carriage returns; the other order would turn "a\r\nb" into
  // "a\n\nb", with an empty line between.
  body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Built with no buttons, so the switch below sets exactly the set asked for.
  auto box = std::make_unique<QMessageBox>(IconOf(icon), title, body, QMessageBox::NoButton, parent);
  switch (buttons) {
    case MessageButtons::Ok:
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::OkCancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MessageButtons::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
  }
  return box;
}

MessageAnswer DesktopPrompts::Message(QWidget* parent, const QString& title, const QString& text,
                                      MessageIcon icon, MessageButtons buttons) {
  const auto box = MakeMessageBox(parent, title, text, icon, buttons);
  // exec returns the standard button pressed, so each offered button maps straight to its answer;
  // Cancel falls to the default branch.
  switch (box->exec()) {
    case QMessageBox::Ok:
      return MessageAnswer::Ok;
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    default:
      // Escape or the close box: the safe answer of the buttons offered.
      return buttons == MessageButtons::YesNo ? MessageAnswer::No
             : buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                              : MessageAnswer::Cancel;
  }
}

std::unique_ptr<QMessageBox> MakeFileMessageBox(QWidget* parent, const QString& title, const QString& text,
                                                MessageIcon icon, const QString& details) {
  auto box = MakeMessageBox(parent, title, text, icon, MessageButtons::Ok);
  box->setInformativeText(details);
  // Parented to the box, so it lives and dies with it; the caller reads it back through
  // checkBox().
  box->setCheckBox(new QCheckBox(QStringLiteral("Don't show again during this job"), box.get()));
  return box;
}

bool DesktopPrompts::FileMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                                 const QString& details) {
  const auto box = MakeFileMessageBox(parent, title, text, icon, details);
  box->exec();
  // The tick is read however the box was closed: Ok, Escape and the close box alike.
  return box->checkBox()->isChecked();
}

std::optional<QString> DesktopPrompts::Folder(QWidget* parent, const QString& title, const QString& start) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, title, start);
  // getExistingDirectory gives an empty string on cancel.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<QString> DesktopPrompts::File(QWidget* parent, const FileRequest& request) {
  QFileDialog dialog(parent, request.title, request.folder);
  dialog.setNameFilters(request.filters);
  if (request.mode == FileRequest::Mode::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A results log is appended to, never replaced: choosing an existing one is no overwrite.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // An empty name leaves the dialog's own proposal in place.
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // Accepted with no selection counts as cancelled; otherwise the first selected file is the
  // answer.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

int DesktopPrompts::Modal(QDialog& dialog) { return dialog.exec(); }

bool DesktopPrompts::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace airfoldex::gui
