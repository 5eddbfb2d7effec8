#pragma once

// The minimum-risk calculator: loads one problem from the window's tables, solves it on a
// worker thread and reports back through three events raised on the main thread.
//
// Flow of one run: construction (suspended) -> Start (main thread: PrepareStorage, Resume,
// OnStart) -> Execute (worker: Solve; PublishResult and NotifyFinished via Synchronize) ->
// the object destroys itself on its own thread.

#include <cstdint>
#include <memory>

#include "calc/ClosedForm.h"
#include "platform/CellTable.h"
#include "platform/Extended.h"
#include "platform/FloatConvert.h"
#include "platform/MessageReporter.h"
#include "platform/NotifyEvent.h"
#include "platform/Thread.h"
#include "problem/ProblemValues.h"

namespace kelvora {

class TPackageCalculator : public TThread {
 public:
  // Text written into the weights list for a weight outside 0..1 or not a number.
  static constexpr const char* kExcludeText = "Исключить";

  // Expects: the three tables outlive the run; the weights list holds as many rows as the
  // grid. Creates the suspended thread with empty events and FreeOnTerminate true.
  // `reporter` shows the unreadable-cell and math-error messages (DefaultReporter() if null).
  TPackageCalculator(ICellTable* covGrid, ICellTable* returnsList, ICellTable* weightsList,
                     Extended targetReturn, IMessageReporter* reporter = nullptr);
  // Lets an unfinished thread end, then frees the storage.
  ~TPackageCalculator() override;

  // Main thread, once. Loads the tables, resumes the worker and raises OnStart. A second call
  // does nothing. Throws EConvertError (after showing its message) for an unreadable cell,
  // and std::bad_alloc when the storage cannot be had; no event is raised then and the owner
  // destroys the calculator after clearing FreeOnTerminate.
  void Start();
  // Main thread, any time after Start: requests the stop and returns at once.
  void Stop();

  // Frees any storage held, then LoadProblem.
  void PrepareStorage();
  // Reads the grid (column-wise: V[i][j] = cell (i+1, j+1)) and the returns list into new
  // storage, in the problem's reading order (ReadNumbersInOrder). Unreadable cell: shows
  // its message, then throws EProblemValueError (an EConvertError). Storage that cannot be
  // had: std::bad_alloc. Either way what was allocated stays until FreeStorage.
  void LoadProblem();
  // Frees all storage and leaves every reference empty; safe at any point of a load.
  void FreeStorage();

  // Worker thread (or the caller's). Expects a complete load. Runs the closed form on the
  // storage and keeps its result (Result()). Returns true when FWeights and FMinRisk hold the
  // result (also the minimum-variance portfolio of equal returns at their common return);
  // false on a stop request, a zero pivot, an overflow, equal returns with another target or
  // an answer that misses its equations even after refinement (FMinRisk stays -1;
  // NoSolutionText(Result(), TargetReturn()) tells why). A refined answer is a result (its
  // note: RefinedNoteText). A negative
  // variance is reported as "sqrt: DOMAIN error", gives a NaN FMinRisk and returns true. The
  // floating-point status is clear on return.
  virtual bool Solve();

  // Read access for the owner's handlers and for tests.
  Extended MinRisk() const { return FMinRisk; }
  Extended TargetReturn() const { return FTargetReturn; }
  std::uint32_t Count() const { return FCount; }
  Extended Weight(std::uint32_t i) const { return FWeights[i]; }
  // What the last Solve found, its status and sums; Stopped before any Solve. Read on the
  // worker, or on the main thread inside the calls the worker hands to it.
  const ClosedFormResult& Result() const { return FResult; }
  bool HasStorage() const;

  // The text PublishResult writes for a weight, with the locale's or the given separator.
  static std::string WeightText(Extended weight);
  static std::string WeightText(Extended weight, char separator);

  TNotifyEvent OnResult;
  TNotifyEvent OnStart;
  TNotifyEvent OnFinish;

 protected:
  void Execute() override;
  // Main thread, on behalf of the worker.
  void PublishResult();
  void NotifyFinished();

 private:
  // Each matrix is an array of separately allocated rows; each vector one allocation.
  using Vector = ExtendedRow;
  using Matrix = ExtendedRows;

  bool StopRequested() const;
  ClosedFormStorage Storage() const;
  void Store(const ProblemCell& place, Extended value);
  void ReportDomainError();

  Extended FMinRisk;
  Extended FTargetReturn;
  std::uint32_t FCount = 0;
  Matrix FCov;
  Vector FReturns;
  Vector FWeights;
  Matrix FCovPrev;
  Matrix FInverse;
  Matrix FInversePrev;
  Vector FInvReturns;
  Vector FInvOnes;
  std::int32_t FPrecision;
  std::int32_t FDigits;
  TFloatFormat FFormat;
  ICellTable* FCovGrid;
  ICellTable* FReturnsList;
  ICellTable* FWeightsList;
  IMessageReporter* FReporter;
  ClosedFormResult FResult;
};

}  // namespace kelvora
