#pragma once

// "CSV Import Field Behavior": for each column of a CSV metadata file, whether its value replaces
// the record's. The rules are read from the settings whenever the dialog opens and stored by
// "&Ok/Save" only.

#include <QtWidgets/QDialog>
#include <array>
#include <cstdint>

#include "settings/settings_store.h"

class QComboBox;

namespace airfoldex::gui {

using CsvFieldRules = std::array<int16_t, 9>;

// The rules as the settings hold them (section "CSV", Flag0 ... Flag8).
CsvFieldRules LoadCsvFieldRules(SettingsStore& store);

class CsvRulesDialog final : public QDialog {
  Q_OBJECT

 public:
  CsvRulesDialog(SettingsStore& store, QWidget* parent = nullptr);

  // The rules as the dialog leaves them: those stored by "&Ok/Save", else those it opened with.
  const CsvFieldRules& Rules() const { return rules_; }

 private:
  void SetAll(int rule);
  void Save();

  SettingsStore& store_;
  CsvFieldRules rules_{};
  std::array<QComboBox*, 9> cboCSV_{};
};

}  // namespace airfoldex::gui
