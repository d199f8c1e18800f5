#pragma once

// Runs the Convert button's click on a thread of its own, so that the window repaints, shows the
// progress and takes the Abort click while a job copies a large file. The job works on a copy of
// the window's options: what the person changes during a run (the few options that stay active)
// applies to the next run, and nothing the job reads changes under it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <atomic>

#include "engine/job_start.h"
#include "engine/session.h"

namespace airfoldex::gui {

class JobRunner final : public QObject {
  Q_OBJECT

 public:
  // `window` is the port on the window's thread (the thread of `context`).
  JobRunner(UserInterface& window, QObject* context, SettingsStore& store, Clock& clock,
            QObject* parent = nullptr);
  // Waits for a running job (asking it to stop first).
  ~JobRunner() override;

  bool Running() const { return thread_ != nullptr; }

  // Presses Convert with these options and list positions on the job's thread.
  void Start(const JobSettings& settings, int fromPosition, int toPosition);
  // Asks the running job to stop after the current file.
  void RequestAbort() { abortWanted_ = true; }

  // After Finished: how the click ended, and the job's options as it left them (the log path it
  // chose, the template it counted on).
  const StartResult& Result() const { return result_; }
  const JobSettings& Settings() const { return settings_; }

 Q_SIGNALS:
  void Finished();

 private:
  void Work(int fromPosition, int toPosition);
  void OnThreadFinished();

  UserInterface& window_;
  QObject* context_;
  SettingsStore& store_;
  Clock& clock_;
  QThread* thread_ = nullptr;
  std::atomic<bool> abortWanted_{false};
  JobSettings settings_;  // the job's copy, used by the job's thread only while it runs
  Session session_;
  StartResult result_;
};

}  // namespace airfoldex::gui
