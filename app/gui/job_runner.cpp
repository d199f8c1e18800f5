#include "gui/job_runner.h"

#include <QtCore/QCoreApplication>
#include <memory>

#include "gui/marshalled_ui.h"

namespace airfoldex::gui {

JobRunner::JobRunner(UserInterface& window, QObject* context, SettingsStore& store, Clock& clock,
                     QObject* parent)
    : QObject(parent), window_(window), context_(context), store_(store), clock_(clock) {}

JobRunner::~JobRunner() {
  if (!thread_) return;
  // The window closes only after its job; should it go earlier, the job still ends properly. The
  // questions it asks meanwhile are answered by the window's own closing rules.
  abortWanted_ = true;
  while (!thread_->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  thread_->wait();
  delete thread_;
}

void JobRunner::Start(const JobSettings& settings, int fromPosition, int toPosition) {
  if (thread_) return;
  settings_ = settings;
  result_ = StartResult{};
  abortWanted_ = false;
  thread_ = QThread::create([this, fromPosition, toPosition] { Work(fromPosition, toPosition); });
  thread_->setObjectName(QStringLiteral("airfoldex-job"));
  connect(thread_, &QThread::finished, this, &JobRunner::OnThreadFinished);
  thread_->start();
}

void JobRunner::Work(int fromPosition, int toPosition) {
  std::unique_ptr<JobStarter> starter;
  // The job's own turns are where an abort asked for on the window reaches it: it clears its flag
  // at the top of every file, so the request is made again until the job has ended.
  MarshalledUi port(window_, context_, [this, &starter] {
    if (abortWanted_ && starter) starter->job().RequestAbort();
  });
  starter = std::make_unique<JobStarter>(settings_, session_, port, store_, clock_);
  result_ = starter->OnConvertClick(fromPosition, toPosition);
}

void JobRunner::OnThreadFinished() {
  thread_->wait();
  thread_->deleteLater();
  thread_ = nullptr;
  Q_EMIT Finished();
}

}  // namespace airfoldex::gui
