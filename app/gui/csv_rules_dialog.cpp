/*
 * Builds the "CSV Import Field Behavior" dialog, which lets the person pick one of four rules for
 * each of nine rule slots and stores them in section "CSV" as Flag0 to Flag8. LoadCsvFieldRules
 * reads the stored values. The constructor loads them into nine combo boxes and puts slots 1 to 8
 * beside the CSV columns they govern. The quick-set buttons change every combo at once, but
 * nothing reaches the settings until Save writes each combo's value back and accepts the dialog.
 */
#include "gui/csv_rules_dialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <string>

#include "settings/settings_values.h"

namespace airfoldex::gui {

namespace {

// The position of each name is the rule's stored value, 0 to 3; the combos carry that value as
// item data, and the quick-set buttons pass it to SetAll.
constexpr const char* kRuleNames[] = {"Not Used", "Always Overwrite", "Insert Data If Empty",
                                      "Insert Data If Not Empty!"};

// One row per CSV column: its label and the rule that governs it (0 where no rule does).
struct Column {
  const char* label;
  int rule;
};
// Each rule from 1 to 8 appears on exactly one row, so the 12 rows use 8 combos; rows with rule 0
// show a plain "Not Used" label instead of a combo.
constexpr Column kColumns[] = {
    {"Success:", 0},      {"Source Filename:", 0}, {"Destin. Filename:", 0},  {"CutID / Cut #:", 1},
    {"Title:", 2},        {"Artist:", 3},          {"User (:00/0:00/F):", 4}, {"Intro (:00):", 5},
    {"Segue (0:00):", 6}, {"Length (0:00):", 7},   {"Ending (C/F/N):", 8},    {"Process Date:", 0},
};

}  // namespace

CsvFieldRules LoadCsvFieldRules(SettingsStore& store) {
  CsvFieldRules rules{};
  for (std::size_t n = 0; n < rules.size(); ++n) {
    // A slot with no stored value reads as "0". Slot 0 is read like the others even though no
    // column uses it.
    rules[n] = ReadInt16Setting(store, "CSV", "Flag" + std::to_string(n), "0");
  }
  return rules;
}

CsvRulesDialog::CsvRulesDialog(SettingsStore& store, QWidget* parent) : QDialog(parent), store_(store) {
  setObjectName(QStringLiteral("frmCSV"));
  setWindowTitle(QStringLiteral("CSV Import Field Behavior"));
  rules_ = LoadCsvFieldRules(store_);

  for (std::size_t n = 0; n < cboCSV_.size(); ++n) {
    auto* cbo = new QComboBox(this);
    cbo->setObjectName(QStringLiteral("cboCSV%1").arg(n));
    // Item data equals the item's position, so Save's currentData() and the constructor's
    // setCurrentIndex() refer to the same rule number.
    for (int v = 0; v < 4; ++v) cbo->addItem(QString::fromLatin1(kRuleNames[v]), v);
    // A value outside the four rules acts as "Not Used", and shows as such.
    cbo->setCurrentIndex(rules_[n] >= 0 && rules_[n] <= 3 ? rules_[n] : 0);
    cboCSV_[n] = cbo;
  }
  cboCSV_[0]->hide();  // rule 0 is kept with the others but governs no column

  auto* rows = new QGridLayout;
  int r = 0;
  for (const Column& c : kColumns) {
    auto* lblField = new QLabel(QString::fromLatin1(c.label), this);
    lblField->setObjectName(QStringLiteral("lblField%1").arg(r));
    rows->addWidget(lblField, r, 0);
    if (c.rule == 0) {
      rows->addWidget(new QLabel(QStringLiteral("Not Used"), this), r, 1);
    } else {
      // The rule number doubles as the index into cboCSV_, so every non-zero rule in kColumns must
      // stay within 1 to 8; the buddy makes the label's mnemonic focus that combo.
      rows->addWidget(cboCSV_[static_cast<std::size_t>(c.rule)], r, 1);
      lblField->setBuddy(cboCSV_[static_cast<std::size_t>(c.rule)]);
    }
    ++r;
  }
  rows->setColumnStretch(1, 1);

  auto* quick = new QHBoxLayout;
  quick->addWidget(new QLabel(QStringLiteral("Quick Set ALL"), this));
  const std::pair<const char*, const char*> quickButtons[] = {
      {"cmdNot", "Not Use"}, {"cmdAlways", "Always"}, {"cmdEmpty", "If Empty"}, {"cmdNotEmpty", "<> Empty"}};
  // rule counts up alongside quickButtons, so the four buttons set rules 0, 1, 2 and 3 in turn;
  // each lambda captures its own copy of the value.
  int rule = 0;
  for (const auto& [name, caption] : quickButtons) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, pressing Enter while a quick-set button has focus still triggers
    // "&Ok/Save", the dialog's default button.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, rule] { SetAll(rule); });
    quick->addWidget(b);
    ++rule;
  }
  quick->addStretch(1);

  auto* cmdOk = new QPushButton(QStringLiteral("&Ok/Save"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  cmdOk->setDefault(true);
  auto* cmdClose = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rows);
  layout->addLayout(quick);
  layout->addLayout(buttons);

  connect(cmdOk, &QPushButton::clicked, this, &CsvRulesDialog::Save);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void CsvRulesDialog::SetAll(int rule) {
  // Changes the hidden slot 0 as well, so a later Save stores the same rule in all nine flags.
  for (auto* cbo : cboCSV_) cbo->setCurrentIndex(rule);
}

void CsvRulesDialog::Save() {
  for (std::size_t n = 0; n < cboCSV_.size(); ++n) {
    // Every slot is written, changed or not. rules_ is updated at the same time, so Rules()
    // reports what was stored.
    rules_[n] = static_cast<int16_t>(cboCSV_[n]->currentData().toInt());
    store_.WriteSetting("CSV", "Flag" + std::to_string(n), std::to_string(rules_[n]));
  }
  accept();
}

}  // namespace airfoldex::gui
