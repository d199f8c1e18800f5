#pragma once

// "Auto Schedule": the 20 schedule rows, the switch that enables them and the delay before a
// transfer. Modeless. The rows are stored by "&Ok/Save"; the switch and the delay the moment they
// change. Each row shows its next start, and its own folders and log behind its "..." button.

#include <QtWidgets/QDialog>
#include <array>

#include "engine/user_interface.h"
#include "scheduler/schedule.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace airfoldex::gui {

class Prompts;

class ScheduleDialog final : public QDialog {
  Q_OBJECT

 public:
  // `schedule` is the window's: the dialog fills from it when shown and writes to it on Ok/Save
  // and Cancel.
  ScheduleDialog(ScheduleSettings& schedule, SettingsStore& store, Prompts& prompts, Clock& clock,
                 QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    QCheckBox* chkUse;
    QLineEdit* txtTime;
    QComboBox* cboDays;
    QCheckBox* chkRepeat;
    QLineEdit* txtInterval;
    QToolButton* cmdFolders;  // the row's own source, destination and log
    QLabel* lblNext;          // its next start
    std::string source, dest, log;
  };

  void Fill();
  // The next start of every row, and the row's folders button.
  void ShowNextStarts();
  void ShowFolders(std::size_t n);
  void OnTimeFinished(std::size_t n);
  void OnFolders(std::size_t n);
  void OnEnabled(bool on);
  void OnDelayFinished();
  void OnCheckAll();
  void OnClearAll();
  void OnSave();
  void OnCancel();

  ScheduleSettings& schedule_;
  SettingsStore& store_;
  Prompts& prompts_;
  Clock& clock_;
  std::array<Row, kScheduleRows> rows_{};
  QCheckBox* chkEnabled_ = nullptr;
  QLineEdit* txtDelay_ = nullptr;
  bool checkAllNext_ = true;  // the first click of "Check/&Uncheck All" checks
};

}  // namespace airfoldex::gui
