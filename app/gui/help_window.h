#pragma once

// "Help Manual": the user's manual (manual.md beside the executable, else docs/ of the source
// tree), shown rendered (headings, tables, pictures) in a window of its own, with its contents
// beside it and a search above.

#include <QtWidgets/QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;

namespace airfoldex::gui {

// Where the manual is; nothing when it cannot be found.
std::optional<QString> FindManual();
// The manual's text; nothing when it cannot be found or read.
std::optional<QString> ReadManual();

class HelpWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(const QString& markdown, QWidget* parent = nullptr);
  // The next place after the cursor that holds `words`, from the top again after the last one;
  // false when the manual holds them nowhere.
  bool FindNext(const QString& words);

 private:
  void ShowPosition(int position);

  QTextBrowser* text_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QLineEdit* find_ = nullptr;
  QLabel* found_ = nullptr;
};

}  // namespace airfoldex::gui
