#pragma once

// Makes the «Покупка» tab's order on a pool thread and hands it to the main thread: a
// programme over many securities may take a noticeable moment. A new order stops the one
// before (its result is dropped); destruction stops and waits for the job, which reads only
// its own copies.

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>
#include <vector>

#include "calc/LotAllocation.h"

namespace kelvora {

class PurchaseJob : public QObject {
  Q_OBJECT
 public:
  explicit PurchaseJob(QObject* parent = nullptr);
  ~PurchaseJob() override;

  // `cov` row-major, for the tracking risk; empty for none.
  void Start(const LotOrderInput& input, const std::vector<Extended>& cov);
  // Drops the order under way, if any.
  void Cancel();
  // From Start until that order was handed over (or dropped).
  bool Pending() const { return pending_; }

 signals:
  // On the main thread, for the last order started only.
  void Ready(std::shared_ptr<const LotOrder> order);

 private:
  QFutureWatcher<std::shared_ptr<const LotOrder>> watcher_;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool pending_ = false;
};

}  // namespace kelvora
