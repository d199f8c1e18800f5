#pragma once

// "Database Location": where the ENCO database is. Every change of the path is stored at once.

#include <QtWidgets/QDialog>

#include "settings/settings_store.h"

class QLineEdit;

namespace airfoldex::gui {

class Prompts;

class DatabaseDialog final : public QDialog {
  Q_OBJECT

 public:
  DatabaseDialog(const QString& path, SettingsStore& store, Prompts& prompts, QWidget* parent = nullptr);

  // The path as the dialog leaves it.
  QString Path() const;

 private:
  void OnPathEdited(const QString& text);
  void OnFind();

  SettingsStore& store_;
  Prompts& prompts_;
  QLineEdit* txtDBF_;
};

}  // namespace airfoldex::gui
