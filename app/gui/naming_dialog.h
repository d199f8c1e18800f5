#pragma once

// "Destination Filenaming" and "Source Filenaming": which fields make a file name and in which
// order, the separator and what to strip from artist and title. One dialog, two sides: the
// destination names built from metadata, and the source names read into metadata.

#include <QtWidgets/QDialog>
#include <array>

#include "naming/naming_rules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace airfoldex::gui {

class NamingDialog final : public QDialog {
  Q_OBJECT

 public:
  NamingDialog(NamingSide side, const NamingRules& rules, SettingsStore& store, QWidget* parent = nullptr);

  // The rules as the dialog leaves them: stored ones after "&Ok", the opening ones otherwise.
  const NamingRules& Rules() const { return rules_; }

 private:
  void BuildControls();
  void ShowRules();
  void OnSeparatorOption(int index);
  void OnSeparatorEdited(const QString& text);
  void ShowSeparator();
  void ShowExample();
  std::array<int, 6> Fields() const;
  void OnOk();
  void OnCancel();
  void OnDefault();

  NamingSide side_;
  SettingsStore& store_;
  NamingRules rules_;
  const NamingRules opened_;
  std::string activatedOrder_;  // the field order as the dialog opened, which "&Default" restores  // what
                                // Cancel goes back to

  std::array<QComboBox*, 6> cbo_{};
  std::array<QCheckBox*, 8> chkStrip_{};
  QLineEdit* txtStrip_ = nullptr;
  QLineEdit* txtStrip2_ = nullptr;
  std::array<QRadioButton*, 4> optSep_{};
  QButtonGroup* sepGroup_ = nullptr;
  QLineEdit* txtSep_ = nullptr;
  QLabel* lblSep_ = nullptr;
  QCheckBox* chkTrackNos_ = nullptr;
  QLabel* lblExample_ = nullptr;
};

}  // namespace airfoldex::gui
