/*
 * Computes the views of a run on a pool thread from its own copy of AnalysisData and reports them
 * on the main thread through Ready, from the watcher's finished signal. Each Start raises the stop
 * flag of the job before it, so a superseded job returns null and is not reported.
 */
#include "app/analysis/AnalysisViewsJob.h"

#include <QtConcurrent/QtConcurrentRun>
#include <new>

namespace kelvora {

AnalysisViewsJob::AnalysisViewsJob(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcherBase::finished, this, [this] {
    pending_ = false;
    // A future that reported no result emits nothing. A null result, from a stop or from
    // bad_alloc, is dropped by the check below.
    if (watcher_.future().resultCount() == 0) return;
    const std::shared_ptr<const AnalysisViewsData> views = watcher_.result();
    if (views) emit Ready(views);
  });
}

AnalysisViewsJob::~AnalysisViewsJob() {
  if (stop_) stop_->store(true);
  watcher_.waitForFinished();
}

void AnalysisViewsJob::Start(const AnalysisData& data) {
  if (stop_) stop_->store(true);
  // Each job gets its own flag. The previous job still holds the flag just raised, so the new
  // false value never reaches it.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  pending_ = true;
  watcher_.setFuture(
      QtConcurrent::run([data, stop = stop_]() -> std::shared_ptr<const AnalysisViewsData> {
        try {
          auto views = std::make_shared<AnalysisViewsData>(ComputeAnalysisViews(data, *stop));
          if (stop->load()) return nullptr;
          return views;
        } catch (const std::bad_alloc&) {
          // Views that do not fit are left out; the chart and the table stay.
          return nullptr;
        }
      }));
}

}  // namespace kelvora
