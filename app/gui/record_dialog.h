#pragma once

// "File Details": everything the window knows of one file of the last run (its result, the files
// written, the record's values, the warnings or the reason, the chunk lists), opened by a
// double-click on its line in the file list. Read only.

#include <QtWidgets/QDialog>

#include "engine/user_interface.h"

namespace airfoldex::gui {

class RecordDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit RecordDialog(const FileReport& report, QWidget* parent = nullptr);

  // The text the dialog shows.
  QString Text() const;

 private:
  QString text_;
};

}  // namespace airfoldex::gui
