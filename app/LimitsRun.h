#pragma once

// The answer under weight limits for a completed run, solved on a pool thread and handed to
// the main thread. A new run's answer stops the one before (its result is dropped);
// destruction stops and waits for the job, which reads only its own copies.

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis/AnalysisData.h"
#include "calc/WeightLimits.h"

namespace kelvora {

class ConstrainedAnswerJob : public QObject {
  Q_OBJECT
 public:
  explicit ConstrainedAnswerJob(QObject* parent = nullptr);
  ~ConstrainedAnswerJob() override;

  // `data` with the constrained answer added (see AddConstrained).
  void Start(const AnalysisData& data, WeightLimits limits, std::vector<std::string> groupNames);
  bool Pending() const { return pending_; }

 signals:
  // On the main thread, for the last job started only.
  void Ready(std::shared_ptr<const AnalysisData> data);

 private:
  QFutureWatcher<std::shared_ptr<const AnalysisData>> watcher_;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool pending_ = false;
};

}  // namespace kelvora
