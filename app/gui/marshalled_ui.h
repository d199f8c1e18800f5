#pragma once

// The user-interface port of a job that runs on its own thread. Every call is carried to the
// window's thread: the questions (message boxes, the database and CSV dialogs, the schedule
// timer's state) wait there for their answer, everything else (status, progress, counts) is
// queued in the order the job made it. YieldToUi stays on the job's thread: the window never
// waits for the job, so there is nothing to hand it; the job's own turn is where a requested
// abort reaches it.

#include <QtCore/QObject>
#include <functional>

#include "engine/user_interface.h"

namespace airfoldex::gui {

class MarshalledUi final : public UserInterface {
 public:
  // `window` lives on the thread of `context`; `onYield` runs on the job's thread at each yield.
  MarshalledUi(UserInterface& window, QObject* context, std::function<void()> onYield)
      : window_(window), context_(context), onYield_(std::move(onYield)) {}

  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  void ShowJobSummary(std::string_view title, std::string_view text, MessageIcon icon) override;
  void ShowFileMessage(std::string_view title, std::string_view text, MessageIcon icon, std::string_view file,
                       std::string_view reason) override;
  void SetStatusText(std::string_view text) override;
  void SetFileProgress(int value, int maximum) override;
  void SetOverallProgress(int value, int maximum) override;
  void YieldToUi() override;
  void FileFinished(const FileReport& report) override;
  void ShowSourceCount(int count) override;
  void MarkEmptyBoxes(bool source, bool destination, bool log) override;
  void ShowCurrentIndex(int oneBased) override;
  void ShowLogPath(std::string_view path) override;
  void ShowCutNumberTemplate(std::string_view cutTemplate) override;
  void FocusSourceBox() override;
  void LockInputs(bool locked) override;
  void SetConvertCaption(std::string_view caption) override;
  void ShowEncoDatabaseDialog(std::string& databasePath) override;
  void ShowCsvFieldRulesDialog(std::array<int16_t, 9>& rules) override;
  void ExitProgram() override;
  bool ScheduleTimerEnabled() override;
  void StartScheduleTimer() override;

 private:
  // Runs `call` on the window's thread and returns when it is done.
  void Wait(const std::function<void()>& call);
  // Queues `call` for the window's thread. A queued call may arrive after the job (and this port)
  // is gone, so it holds the window, never the port.
  void Post(std::function<void()> call);

  UserInterface& window_;
  QObject* context_;
  std::function<void()> onYield_;
};

}  // namespace airfoldex::gui
