/*
 * Carries a job's user-interface calls to the window's thread through Qt's invokeMethod on the
 * context object. Calls that answer a question, fill an argument or show a box go through Wait,
 * which blocks the job until the window has run them. When the caller is already on the window's
 * thread, Wait runs them at once. Status, progress and other notices go through Post, which queues
 * them with their arguments copied. YieldToUi alone stays on the calling thread.
 */
#include "gui/marshalled_ui.h"

#include <QtCore/QThread>
#include <string>

namespace airfoldex::gui {

void MarshalledUi::Wait(const std::function<void()>& call) {
  // Running at once here is required: a blocking queued call to an object living on the current
  // thread would wait for itself and deadlock.
  if (QThread::currentThread() == context_->thread()) {
    call();
    return;
  }
  // Callers capture their locals and string views by reference, which holds only because this
  // returns after the window has run the call.
  QMetaObject::invokeMethod(context_, call, Qt::BlockingQueuedConnection);
}

void MarshalledUi::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(context_, std::move(call), Qt::QueuedConnection);
}

MessageAnswer MarshalledUi::ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                        MessageButtons buttons) {
  // The answer when the window goes away before the box is answered: the cautious one.
  MessageAnswer answer = buttons == MessageButtons::YesNo      ? MessageAnswer::No
                         : buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel
                                                               : MessageAnswer::Ok;
  // The views and the answer are captured by reference; they outlive the call because Wait does
  // not return until the window is done.
  Wait([&] { answer = window_.ShowMessage(title, text, icon, buttons); });
  return answer;
}

void MarshalledUi::ShowFileMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                   std::string_view file, std::string_view reason) {
  Wait([&] { window_.ShowFileMessage(title, text, icon, file, reason); });
}

void MarshalledUi::ShowJobSummary(std::string_view title, std::string_view text, MessageIcon icon) {
  Wait([&] { window_.ShowJobSummary(title, text, icon); });
}

void MarshalledUi::SetStatusText(std::string_view text) {
  // The view is copied into a std::string because the queued call runs after this returns, when
  // the caller's text may no longer exist.
  Post([ui = &window_, t = std::string(text)] { ui->SetStatusText(t); });
}

void MarshalledUi::SetFileProgress(int value, int maximum) {
  Post([ui = &window_, value, maximum] { ui->SetFileProgress(value, maximum); });
}

void MarshalledUi::SetOverallProgress(int value, int maximum) {
  Post([ui = &window_, value, maximum] { ui->SetOverallProgress(value, maximum); });
}

void MarshalledUi::YieldToUi() {
  // With no callback set, a yield does nothing.
  if (onYield_) onYield_();
}

void MarshalledUi::FileFinished(const FileReport& report) {
  FileReport copy = report;
  // The diagnostics belong to the job's file, which is gone by the time this arrives: a copy goes.
  if (report.diagnostics) copy.notes = *report.diagnostics;
  // Cleared so the queued copy carries its own notes and no pointer into the job's file.
  copy.diagnostics = nullptr;
  Post([ui = &window_, copy] { ui->FileFinished(copy); });
}

void MarshalledUi::MarkEmptyBoxes(bool source, bool destination, bool log) {
  Post([ui = &window_, source, destination, log] { ui->MarkEmptyBoxes(source, destination, log); });
}

void MarshalledUi::ShowSourceCount(int count) {
  Post([ui = &window_, count] { ui->ShowSourceCount(count); });
}

void MarshalledUi::ShowCurrentIndex(int oneBased) {
  Post([ui = &window_, oneBased] { ui->ShowCurrentIndex(oneBased); });
}

void MarshalledUi::ShowLogPath(std::string_view path) {
  Post([ui = &window_, p = std::string(path)] { ui->ShowLogPath(p); });
}

void MarshalledUi::ShowCutNumberTemplate(std::string_view cutTemplate) {
  Post([ui = &window_, t = std::string(cutTemplate)] { ui->ShowCutNumberTemplate(t); });
}

void MarshalledUi::FocusSourceBox() {
  Post([ui = &window_] { ui->FocusSourceBox(); });
}

void MarshalledUi::LockInputs(bool locked) {
  Post([ui = &window_, locked] { ui->LockInputs(locked); });
}

void MarshalledUi::SetConvertCaption(std::string_view caption) {
  Post([ui = &window_, c = std::string(caption)] { ui->SetConvertCaption(c); });
}

void MarshalledUi::ShowEncoDatabaseDialog(std::string& databasePath) {
  // The dialog edits a local copy on the window's thread; the caller's string is written only here
  // on the job's thread, after Wait returns.
  std::string path = databasePath;
  Wait([&] { window_.ShowEncoDatabaseDialog(path); });
  databasePath = path;
}

void MarshalledUi::ShowCsvFieldRulesDialog(std::array<int16_t, 9>& rules) {
  // Same copy-in, copy-out pattern as the database dialog, for the field rules.
  std::array<int16_t, 9> chosen = rules;
  Wait([&] { window_.ShowCsvFieldRulesDialog(chosen); });
  rules = chosen;
}

void MarshalledUi::ExitProgram() {
  Post([ui = &window_] { ui->ExitProgram(); });
}

bool MarshalledUi::ScheduleTimerEnabled() {
  // The window's answer replaces this; true is returned only if the call never runs.
  bool enabled = true;
  Wait([&] { enabled = window_.ScheduleTimerEnabled(); });
  return enabled;
}

void MarshalledUi::StartScheduleTimer() {
  Post([ui = &window_] { ui->StartScheduleTimer(); });
}

}  // namespace airfoldex::gui
