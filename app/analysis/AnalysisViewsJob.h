#pragma once

// Computes the analysis views of each completed run on a pool thread and hands them to the
// main thread. A new run stops the one before (its result is dropped); destruction stops and
// waits for the job, which reads only its own copy of the run.

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>

#include "app/analysis/AnalysisViews.h"

namespace kelvora {

class AnalysisViewsJob : public QObject {
  Q_OBJECT
 public:
  explicit AnalysisViewsJob(QObject* parent = nullptr);
  ~AnalysisViewsJob() override;

  void Start(const AnalysisData& data);
  // From Start until the views of that run were handed over (or dropped).
  bool Pending() const { return pending_; }

 signals:
  // On the main thread, for the last run started only.
  void Ready(std::shared_ptr<const AnalysisViewsData> views);

 private:
  QFutureWatcher<std::shared_ptr<const AnalysisViewsData>> watcher_;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool pending_ = false;
};

}  // namespace kelvora
