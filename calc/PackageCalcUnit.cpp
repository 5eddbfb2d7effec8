/*
 * Connects the window's tables to the closed-form solver running on a worker thread. Start loads
 * the grid and the returns into separately allocated rows and vectors, then resumes the thread.
 * Execute runs Solve on that storage and hands PublishResult and NotifyFinished to the main thread
 * through Synchronize. FreeStorage can release the storage after any partial load, because every
 * row pointer starts empty.
 */
#include "calc/PackageCalcUnit.h"

#include <cmath>
#include <optional>
#include <string>

#include "calc/ResultFormat.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"

namespace kelvora {
namespace {

// Both bounds belong to the range; a negative zero counts as zero.
bool IsShownWeight(Extended w) {
  // Example: -0.0 >= 0 holds, so a negative zero is shown, while 1.0000000001 is excluded.
  return !std::isnan(w) && w >= 0.0L && w <= 1.0L;
}

template <class T>
std::unique_ptr<T[]> AllocateUnset(std::uint32_t n) {
  // Elements are default-initialized, so their values are indeterminate until written.
  return std::make_unique_for_overwrite<T[]>(n);
}

}  // namespace

TPackageCalculator::TPackageCalculator(ICellTable* covGrid, ICellTable* returnsList,
                                       ICellTable* weightsList, Extended targetReturn,
                                       IMessageReporter* reporter)
    : FMinRisk(-1.0L),
      FTargetReturn(targetReturn),
      FPrecision(kResultPrecision),
      FDigits(kResultDigits),
      FFormat(TFloatFormat::ffGeneral),
      FCovGrid(covGrid),
      FReturnsList(returnsList),
      FWeightsList(weightsList),
      FReporter(reporter != nullptr ? reporter : &DefaultReporter()) {
  // The thread deletes itself once Execute has returned, so the object lives only until shortly
  // after OnFinish.
  SetFreeOnTerminate(true);
}

TPackageCalculator::~TPackageCalculator() {
  // The worker must be gone before its storage is.
  WaitForEnd();
  if (HasStorage()) FreeStorage();
}

bool TPackageCalculator::HasStorage() const {
  return FCov || FReturns || FWeights || FCovPrev || FInverse || FInversePrev || FInvReturns ||
         FInvOnes;
}

// ---- Thread lifecycle -------------------------------------------------------------------

void TPackageCalculator::Start() {
  // Only a suspended thread is started, so a second call does nothing; a load that throws leaves
  // the thread suspended with no event raised.
  if (!Suspended()) return;
  PrepareStorage();
  Resume();
  RaiseEvent(OnStart, this);
}

void TPackageCalculator::Stop() {
  // A calculator that was never started is left alone; otherwise only the terminate flag is set,
  // which the solver polls.
  if (!Suspended()) Terminate();
}

void TPackageCalculator::Execute() {
  // The owner learns of the end whatever happened: until then it holds on to this object,
  // which frees itself once Execute has returned.
  try {
    // Results are published only when Solve produced one and no stop arrived in the meantime.
    if (Solve() && !Terminated()) Synchronize([this] { PublishResult(); });
  } catch (...) {
    // OnFinish is raised before an exception is rethrown, so the owner always hears of the end.
    Synchronize([this] { NotifyFinished(); });
    throw;
  }
  Synchronize([this] { NotifyFinished(); });
}

std::string TPackageCalculator::WeightText(Extended weight) {
  // Exact bounds, no tolerance: a hair above 1 is excluded even when its text would read 1.
  if (!IsShownWeight(weight)) return kExcludeText;
  return ResultNumberText(weight);
}

std::string TPackageCalculator::WeightText(Extended weight, char separator) {
  if (!IsShownWeight(weight)) return kExcludeText;
  return ResultNumberText(weight, separator);
}

void TPackageCalculator::PublishResult() {
  for (std::uint32_t i = 0; i < FCount; ++i) {
    const Extended w = FWeights[i];
    // Weight i goes to column 1, row i + 1 of the weights list; a NaN weight or one outside 0..1
    // is written as the exclusion text, the same rule WeightText uses.
    FWeightsList->SetCell(
        1, static_cast<int>(i + 1),
        IsShownWeight(w) ? FloatToStrF(w, FFormat, FPrecision, FDigits) : kExcludeText);
  }
  RaiseEvent(OnResult, this);
}

void TPackageCalculator::NotifyFinished() {
  RaiseEvent(OnFinish, this);
}

// ---- Storage ----------------------------------------------------------------------------

void TPackageCalculator::PrepareStorage() {
  if (HasStorage()) FreeStorage();
  LoadProblem();
}

void TPackageCalculator::LoadProblem() {
  const int rows = FCovGrid->RowCount();
  // The grid's row 0 holds no security, so n = rows - 1; a grid with one row or none gives n = 0.
  FCount = rows > 1 ? static_cast<std::uint32_t>(rows - 1) : 0;
  const std::uint32_t n = FCount;
  FReturns = AllocateUnset<Extended>(n);
  // Row arrays start out empty, so a load that stops part-way is safe to free.
  FCov = std::make_unique<Vector[]>(n);
  FCovPrev = std::make_unique<Vector[]>(n);
  FInverse = std::make_unique<Vector[]>(n);
  FInversePrev = std::make_unique<Vector[]>(n);
  const char separator = DecimalSeparator();
  std::string held;
  const std::optional<ProblemCell> failure = ReadNumbersInOrder(
      static_cast<int>(n), separator, TNumberRule::Typed,
      [this, &held](const ProblemCell& place) -> std::string_view {
        // held keeps the cell's text alive after the lambda returns, because the reader receives
        // only a string_view into it; each call overwrites the previous text.
        held = place.kind == ProblemCell::Kind::Return ? FReturnsList->Cell(1, place.row)
                                                       : FCovGrid->Cell(place.column, place.row);
        return held;
      },
      [this](const ProblemCell& place, Extended value) { Store(place, value); });
  if (failure) {
    FReporter->ShowError("Ошибка", UnreadableCellText(*failure, static_cast<int>(n)));
    throw EProblemValueError(*failure);
  }
  // The result vectors are allocated only after every cell has been read; the two inverse products
  // start out zeroed.
  FWeights = AllocateUnset<Extended>(n);
  FInvReturns = std::make_unique<Extended[]>(n);
  FInvOnes = std::make_unique<Extended[]>(n);
}

// A security's rows are allocated as its return is read, before its column of the grid.
void TPackageCalculator::Store(const ProblemCell& place, Extended value) {
  const auto n = FCount;
  if (place.kind == ProblemCell::Kind::Return) {
    const auto i = static_cast<std::uint32_t>(place.row - 1);
    FReturns[i] = value;
    FCovPrev[i] = AllocateUnset<Extended>(n);
    FCov[i] = AllocateUnset<Extended>(n);
    FInverse[i] = AllocateUnset<Extended>(n);
    FInversePrev[i] = AllocateUnset<Extended>(n);
    // The inverse starts as the identity, row by row, as each return is read.
    for (std::uint32_t j = 0; j < n; ++j) FInverse[i][j] = i == j ? 1.0L : 0.0L;
    return;
  }
  const auto i = static_cast<std::uint32_t>(place.column - 1);
  // The grid is read column-wise: cell (column, row) lands in FCov[column - 1][row - 1].
  FCov[i][static_cast<std::uint32_t>(place.row - 1)] = value;
}

void TPackageCalculator::FreeStorage() {
  FInvReturns.reset();
  FInvOnes.reset();
  FReturns.reset();
  FWeights.reset();
  // FCount is set before any allocation and the outer arrays are checked for null, so this loop
  // holds after a load that stopped early.
  for (std::uint32_t i = 0; i < FCount; ++i) {
    if (FInverse) FInverse[i].reset();
    if (FInversePrev) FInversePrev[i].reset();
    if (FCov) FCov[i].reset();
    if (FCovPrev) FCovPrev[i].reset();
  }
  FInverse.reset();
  FInversePrev.reset();
  FCov.reset();
  FCovPrev.reset();
}

// ---- Solve ------------------------------------------------------------------------------

bool TPackageCalculator::StopRequested() const {
  return TerminatedFlag().load(std::memory_order_relaxed);
}

ClosedFormStorage TPackageCalculator::Storage() const {
  return ClosedFormStorage{FCount,         FCov.get(),         FCovPrev.get(),
                           FInverse.get(), FInversePrev.get(), FReturns.get(),
                           FWeights.get(), FInvReturns.get(),  FInvOnes.get()};
}

bool TPackageCalculator::Solve() {
  try {
    // The thread's terminate flag is passed so the solver can stop part-way; any exception counts
    // as no result.
    FResult = SolveClosedForm(Storage(), FTargetReturn, TerminatedFlag());
  } catch (...) {
    return false;
  }
  switch (FResult.status) {
    case ClosedFormStatus::Solved:
    case ClosedFormStatus::MinimumVariance:
    case ClosedFormStatus::Refined:
      FMinRisk = FResult.risk;
      return true;
    // A negative variance is reported but still counts as a result, with the risk the solver set.
    case ClosedFormStatus::NegativeVariance:
      ReportDomainError();
      FMinRisk = FResult.risk;
      return true;
    case ClosedFormStatus::Stopped:
    case ClosedFormStatus::ZeroPivot:
    case ClosedFormStatus::Overflow:
    case ClosedFormStatus::DegenerateReturns:
    case ClosedFormStatus::NearlySingular:
      break;
  }
  return false;
}

void TPackageCalculator::ReportDomainError() {
  // The worker waits until the message has been dismissed on the main thread.
  Synchronize([this] { FReporter->ShowError(ProgramFileName(), "sqrt: DOMAIN error"); });
}

}  // namespace kelvora
