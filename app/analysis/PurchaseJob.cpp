/*
 * Runs AllocateLots on a pool thread behind a QFutureWatcher. Each Start raises the previous
 * shared stop flag and makes a fresh one. The finished handler runs on the main thread and emits
 * Ready only while the current flag is down and the result is not null. The destructor waits, so
 * the worker never outlives the watcher.
 */
#include "app/analysis/PurchaseJob.h"

#include <QtConcurrent/QtConcurrentRun>
#include <new>

namespace kelvora {

PurchaseJob::PurchaseJob(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcherBase::finished, this, [this] {
    if (stop_->load()) return;  // dropped: a newer order or none is awaited
    pending_ = false;
    if (watcher_.future().resultCount() == 0) return;
    if (const std::shared_ptr<const LotOrder> order = watcher_.result()) emit Ready(order);
  });
}

PurchaseJob::~PurchaseJob() {
  if (stop_) stop_->store(true);
  watcher_.waitForFinished();
}

void PurchaseJob::Cancel() {
  if (stop_) stop_->store(true);
  pending_ = false;
}

void PurchaseJob::Start(const LotOrderInput& input, const std::vector<Extended>& cov) {
  if (stop_) stop_->store(true);
  stop_ = std::make_shared<std::atomic<bool>>(false);
  pending_ = true;
  watcher_.setFuture(
      QtConcurrent::run([input, cov, stop = stop_]() -> std::shared_ptr<const LotOrder> {
        try {
          const auto n = static_cast<std::uint32_t>(input.weights.size());
          // Three weights need nine covariance entries; any other size, empty included, passes an
          // empty CovarianceCell.
          const bool withRisk = cov.size() == static_cast<std::size_t>(n) * n;
          auto order = std::make_shared<LotOrder>(
              AllocateLots(input, withRisk ? RowMajorCovariance(cov, n) : CovarianceCell{}, *stop));
          if (stop->load()) return nullptr;
          return order;
        } catch (const std::bad_alloc&) {
          return nullptr;
        }
      }));
}

}  // namespace kelvora
