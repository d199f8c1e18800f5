#pragma once

// The person at the desktop, played by a test: records every message box, folder and file
// dialog and modal dialog the window opens, and answers from a script.

#include <QtWidgets/QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "gui/prompts.h"

namespace airfoldex::gui::test {

struct ShownMessage {
  QString title;
  QString text;
  MessageIcon icon;
  MessageButtons buttons;
};

class ScriptedPrompts final : public Prompts {
 public:
  MessageAnswer Message(QWidget*, const QString& title, const QString& text, MessageIcon icon,
                        MessageButtons buttons) override {
    messages.push_back({title, text, icon, buttons});
    if (onMessage) return onMessage(messages.back());
    if (!answers.empty()) {
      const MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == MessageButtons::YesNo ? MessageAnswer::No
           : buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                            : MessageAnswer::Cancel;
  }
  bool FileMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                   const QString& details) override {
    fileDetails.push_back(details);
    Message(parent, title, text, icon, MessageButtons::Ok);
    return dontShowAgain;
  }
  std::optional<QString> Folder(QWidget*, const QString&, const QString& start) override {
    folderStarts.push_back(start);
    if (folders.isEmpty()) return std::nullopt;
    const QString f = folders.takeFirst();
    if (f.isEmpty()) return std::nullopt;
    return f;
  }
  std::optional<QString> File(QWidget*, const FileRequest& request) override {
    fileRequests.push_back(request);
    if (files.isEmpty()) return std::nullopt;
    const QString f = files.takeFirst();
    if (f.isEmpty()) return std::nullopt;
    return f;
  }
  int Modal(QDialog& dialog) override {
    modals.push_back(dialog.objectName());
    return onModal ? onModal(dialog) : QDialog::Rejected;
  }
  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url);
    return openResult;
  }

  QStringList MessageTexts() const {
    QStringList out;
    for (const auto& m : messages) out << m.text;
    return out;
  }

  std::vector<ShownMessage> messages;
  std::deque<MessageAnswer> answers;
  QStringList fileDetails;     // what a file's box said below its text
  bool dontShowAgain = false;  // the answer of a file's box check box
  std::function<MessageAnswer(const ShownMessage&)> onMessage;
  QStringList folders;  // the answers in turn; an empty one (or none left): cancelled
  std::vector<QString> folderStarts;
  QStringList files;  // likewise
  std::vector<FileRequest> fileRequests;
  std::function<int(QDialog&)> onModal;
  QStringList modals;
  std::vector<QUrl> opened;
  bool openResult = true;
};

}  // namespace airfoldex::gui::test
