#pragma once

// "Help Manual": the user's manual (manual.md beside the executable, else docs/ of the source
// tree), shown as rendered text in a window of its own.

#include <QtWidgets/QDialog>
#include <optional>

namespace airfoldex::gui {

// Where the manual is; nothing when it cannot be found.
std::optional<QString> FindManual();
// The manual's text; nothing when it cannot be found or read.
std::optional<QString> ReadManual();

class HelpWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(const QString& markdown, QWidget* parent = nullptr);
};

}  // namespace airfoldex::gui
