#pragma once

// Everything the window asks the person through the desktop: message boxes, the folder and file
// dialogs, modal dialogs of its own, and the desktop's viewer. One interface, so that the tests
// answer in the person's place and the screenshots catch each dialog as it opens.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <memory>
#include <optional>

#include "engine/user_interface.h"

class QDialog;
class QMessageBox;
class QWidget;

namespace airfoldex::gui {

struct FileRequest {
  enum class Mode { Open, Save } mode = Mode::Open;
  QString title;
  QStringList filters;  // "Text Files (*.txt)", ...
  QString folder;       // where the dialog starts
  QString fileName;     // the name it proposes
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal message box over `parent`; "\r" and "\r\n" in the text break lines.
  virtual MessageAnswer Message(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                                MessageButtons buttons) = 0;
  // A box about one file of a job: the text as above, below it `details` (the file and the reason)
  // and a check box "Don't show again during this job". Returns whether the person ticked it.
  virtual bool FileMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                           const QString& details) = 0;
  // The folder the person chose; nothing when cancelled.
  virtual std::optional<QString> Folder(QWidget* parent, const QString& title, const QString& start) = 0;
  // The file the person chose; nothing when cancelled.
  virtual std::optional<QString> File(QWidget* parent, const FileRequest& request) = 0;
  // Runs one of the window's own dialogs modally; its result code (QDialog::Accepted, ...).
  virtual int Modal(QDialog& dialog) = 0;
  // Opens a file or page with the desktop's viewer; false when there is none.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The message box the desktop shows for a message (not yet shown).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& title, const QString& text,
                                            MessageIcon icon, MessageButtons buttons);

// The box of Prompts::FileMessage (not yet shown), with its check box.
std::unique_ptr<QMessageBox> MakeFileMessageBox(QWidget* parent, const QString& title, const QString& text,
                                                MessageIcon icon, const QString& details);

// The desktop: QMessageBox, QFileDialog, QDialog::exec and QDesktopServices.
class DesktopPrompts final : public Prompts {
 public:
  MessageAnswer Message(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                        MessageButtons buttons) override;
  bool FileMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                   const QString& details) override;
  std::optional<QString> Folder(QWidget* parent, const QString& title, const QString& start) override;
  std::optional<QString> File(QWidget* parent, const FileRequest& request) override;
  int Modal(QDialog& dialog) override;
  bool OpenUrl(const QUrl& url) override;
};

}  // namespace airfoldex::gui
