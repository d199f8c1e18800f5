#pragma once

// "View Log" (F2): the results log as a table, newest job first, each job with its files and the
// failures marked; the desktop's text viewer on request.

#include <QtWidgets/QDialog>

namespace airfoldex::gui {

class Prompts;

class LogViewer final : public QDialog {
  Q_OBJECT

 public:
  // `path` is the results log; it is read when the dialog is made.
  LogViewer(const QString& path, Prompts& prompts, QWidget* parent = nullptr);

 private:
  QString path_;
  Prompts& prompts_;
};

}  // namespace airfoldex::gui
