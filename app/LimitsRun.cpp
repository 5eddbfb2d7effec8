/*
 * Runs AddConstrained on a pool thread, on a copy of the analysis data. The watcher's finished
 * handler clears pending_ and emits Ready only for a non-null result. Each start gets its own stop
 * flag.
 */
#include "LimitsRun.h"

#include <QtConcurrent/QtConcurrentRun>
#include <new>

#include "app/analysis/ConstrainedAnswer.h"

namespace kelvora {

ConstrainedAnswerJob::ConstrainedAnswerJob(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcherBase::finished, this, [this] {
    pending_ = false;
    if (watcher_.future().resultCount() == 0) return;
    const std::shared_ptr<const AnalysisData> data = watcher_.result();
    if (data) emit Ready(data);
  });
}

ConstrainedAnswerJob::~ConstrainedAnswerJob() {
  if (stop_) stop_->store(true);
  watcher_.waitForFinished();
}

void ConstrainedAnswerJob::Start(const AnalysisData& data, WeightLimits limits,
                                 std::vector<std::string> groupNames) {
  // The previous job's flag is raised, then a fresh one is made, so the old job stops without
  // touching the flag the new job reads.
  if (stop_) stop_->store(true);
  stop_ = std::make_shared<std::atomic<bool>>(false);
  pending_ = true;
  watcher_.setFuture(
      QtConcurrent::run([data, limits = std::move(limits), groupNames = std::move(groupNames),
                         stop = stop_]() mutable -> std::shared_ptr<const AnalysisData> {
        try {
          auto answered = std::make_shared<AnalysisData>(std::move(data));
          AddConstrained(*answered, std::move(limits), std::move(groupNames), *stop);
          // A stopped job returns null, as does one that ran out of memory, so no Ready follows.
          if (stop->load()) return nullptr;
          return answered;
        } catch (const std::bad_alloc&) {
          return nullptr;
        }
      }));
}

}  // namespace kelvora
