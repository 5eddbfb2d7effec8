#include "calc/PackageCalcUnit.h"

#include <fpu_control.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/Exceptions.h"

namespace kelvora {
namespace {

constexpr int kWeightPrecision = 10;
constexpr int kWeightDigits = 0;
// Faults that end a computation; underflow, denormals and inexact results never do.
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

bool Faulted() {
  return std::fetestexcept(kFaults) != 0;
}

// Both bounds belong to the range; a negative zero counts as zero.
bool IsShownWeight(Extended w) {
  return !std::isnan(w) && w >= 0.0L && w <= 1.0L;
}

// Extended precision and rounding to nearest for the duration of a computation, with the
// floating-point status clear on entry and on exit, so no pending fault leaks to the caller.
class TFpuScope {
 public:
  TFpuScope() {
    _FPU_GETCW(saved_);
    fpu_control_t cw = saved_;
    cw = static_cast<fpu_control_t>((cw & ~0x0F00u) | _FPU_EXTENDED | _FPU_RC_NEAREST);
    _FPU_SETCW(cw);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~TFpuScope() {
    std::feclearexcept(FE_ALL_EXCEPT);
    _FPU_SETCW(saved_);
  }
  TFpuScope(const TFpuScope&) = delete;
  TFpuScope& operator=(const TFpuScope&) = delete;

 private:
  fpu_control_t saved_{};
};

template <class T>
std::unique_ptr<T[]> AllocateUnset(std::uint32_t n) {
  return std::make_unique_for_overwrite<T[]>(n);
}

}  // namespace

TPackageCalculator::TPackageCalculator(ICellTable* covGrid, ICellTable* returnsList,
                                       ICellTable* weightsList, Extended targetReturn,
                                       IMessageReporter* reporter)
    : FMinRisk(-1.0L),
      FTargetReturn(targetReturn),
      FPrecision(kWeightPrecision),
      FDigits(kWeightDigits),
      FFormat(TFloatFormat::ffGeneral),
      FCovGrid(covGrid),
      FReturnsList(returnsList),
      FWeightsList(weightsList),
      FReporter(reporter != nullptr ? reporter : &DefaultReporter()) {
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
  if (!Suspended()) return;
  PrepareStorage();
  Resume();
  RaiseEvent(OnStart, this);
}

void TPackageCalculator::Stop() {
  if (!Suspended()) Terminate();
}

void TPackageCalculator::Execute() {
  if (Solve() && !Terminated()) Synchronize([this] { PublishResult(); });
  Synchronize([this] { NotifyFinished(); });
}

std::string TPackageCalculator::WeightText(Extended weight) {
  // Exact bounds, no tolerance: a hair above 1 is excluded even when its text would read 1.
  if (!IsShownWeight(weight)) return kExcludeText;
  return FloatToStrF(weight, TFloatFormat::ffGeneral, kWeightPrecision, kWeightDigits);
}

void TPackageCalculator::PublishResult() {
  for (std::uint32_t i = 0; i < FCount; ++i) {
    const Extended w = FWeights[i];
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
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  try {
    const int rows = FCovGrid->RowCount();
    FCount = rows > 1 ? static_cast<std::uint32_t>(rows - 1) : 0;
    const std::uint32_t n = FCount;
    FReturns = AllocateUnset<Extended>(n);
    // Row arrays start out empty, so a load that stops part-way is safe to free.
    FCov = std::make_unique<Vector[]>(n);
    FCovPrev = std::make_unique<Vector[]>(n);
    FInverse = std::make_unique<Vector[]>(n);
    FInversePrev = std::make_unique<Vector[]>(n);
    for (i = 0; i < n; ++i) {
      const int row = static_cast<int>(i + 1);
      FReturns[i] = StrToFloat(FReturnsList->Cell(1, row));
      FCovPrev[i] = AllocateUnset<Extended>(n);
      FCov[i] = AllocateUnset<Extended>(n);
      FInverse[i] = AllocateUnset<Extended>(n);
      FInversePrev[i] = AllocateUnset<Extended>(n);
      for (j = 0; j < n; ++j) {
        FCov[i][j] = StrToFloat(FCovGrid->Cell(row, static_cast<int>(j + 1)));
        FInverse[i][j] = i == j ? 1.0L : 0.0L;
      }
    }
    FWeights = AllocateUnset<Extended>(n);
    FInvReturns = std::make_unique<Extended[]>(n);
    FInvOnes = std::make_unique<Extended[]>(n);
  } catch (const EConvertError&) {
    ReportUnreadableCell(i, j);
    throw;
  } catch (...) {
    std::exit(1);
  }
}

void TPackageCalculator::ReportUnreadableCell(std::uint32_t i, std::uint32_t j) {
  // One message serves a grid cell (column i+1, row j+1) and the return of security i+1.
  const std::string text = "Ошибка в ячейке " + std::to_string(i + 1) + ", " +
                           std::to_string(j + 1) + " матрицы или строке " + std::to_string(i + 1) +
                           " таблицы доходностей";
  FReporter->ShowError("Ошибка", text);
}

void TPackageCalculator::FreeStorage() {
  FInvReturns.reset();
  FInvOnes.reset();
  FReturns.reset();
  FWeights.reset();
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

bool TPackageCalculator::Solve() {
  TFpuScope fpu;
  try {
    Sums sums;
    if (!InvertCovariance() || !MultiplyByInverse() || !SumProducts(sums) ||
        !ComputeWeights(sums)) {
      return false;
    }
    return ComputeRisk(sums);
  } catch (...) {
    return false;
  }
}

// Gauss-Jordan elimination without pivoting. An update of step k reads the step's snapshot
// only at the pivot row, the pivot column and the element itself; so saving the pivot row
// and column and updating in place gives the very values of a full snapshot, bit for bit,
// at a third of the memory traffic. Rows are updated in order, each row along its columns.
bool TPackageCalculator::InvertCovariance() {
  const std::uint32_t n = FCount;
  for (std::uint32_t k = 0; k < n; ++k) {
    Extended* const pivotRow = FCovPrev[k].get();
    Extended* const pivotInverseRow = FInversePrev[k].get();
    std::copy_n(FCov[k].get(), n, pivotRow);
    std::copy_n(FInverse[k].get(), n, pivotInverseRow);
    for (std::uint32_t l = 0; l < n; ++l) FCovPrev[l][k] = FCov[l][k];
    const Extended p = pivotRow[k];

    if (StopRequested() || Faulted()) return false;
    Extended* const cov = FCov[k].get();
    Extended* const inverse = FInverse[k].get();
    for (std::uint32_t j = 0; j < n; ++j) {
      cov[j] = pivotRow[j] / p;
      inverse[j] = pivotInverseRow[j] / p;
    }
    for (std::uint32_t l = 0; l < n; ++l) {
      if (l == k) continue;
      if (StopRequested() || Faulted()) return false;
      EliminateRow(FCov[l].get(), FInverse[l].get(), FCovPrev[l][k], pivotRow, pivotInverseRow, p);
    }
  }
  return !Faulted();
}

void TPackageCalculator::EliminateRow(Extended* cov, Extended* inverse, Extended factor,
                                      const Extended* pivotRow, const Extended* pivotInverseRow,
                                      Extended p) const {
  const std::uint32_t n = FCount;
  for (std::uint32_t j = 0; j < n; ++j) {
    cov[j] = cov[j] - (factor * pivotRow[j]) / p;
    inverse[j] = inverse[j] - (factor * pivotInverseRow[j]) / p;
  }
}

// FInvOnes = V^-1 * 1, FInvReturns = V^-1 * m.
bool TPackageCalculator::MultiplyByInverse() {
  const std::uint32_t n = FCount;
  for (std::uint32_t l = 0; l < n; ++l) {
    if (StopRequested()) return false;
    const Extended* const row = FInverse[l].get();
    for (std::uint32_t c = 0; c < n; ++c) {
      FInvOnes[l] = FInvOnes[l] + row[c];
      FInvReturns[l] = FInvReturns[l] + FReturns[c] * row[c];
    }
  }
  return !Faulted();
}

bool TPackageCalculator::SumProducts(Sums& s) const {
  for (std::uint32_t i = 0; i < FCount; ++i) {
    if (StopRequested()) return false;
    s.A = s.A + FInvOnes[i];
    s.B1 = s.B1 + FInvReturns[i];
    s.C = s.C + FReturns[i] * FInvReturns[i];
    s.B2 = s.B2 + FReturns[i] * FInvOnes[i];
  }
  return !Faulted();
}

bool TPackageCalculator::ComputeWeights(const Sums& s) {
  const Extended E = FTargetReturn;
  for (std::uint32_t i = 0; i < FCount; ++i) {
    if (StopRequested()) return false;
    FWeights[i] = ((s.C - E * s.B1) * FInvOnes[i] + (E * s.A - s.B2) * FInvReturns[i]) /
                  (s.A * s.C - s.B2 * s.B2);
  }
  return !Faulted();
}

// The variance is rounded to double once, just before its square root.
bool TPackageCalculator::ComputeRisk(const Sums& s) {
  const Extended E = FTargetReturn;
  const Extended q = ((E * E) * s.A - (E * 2) * s.B2 + s.C) / (s.A * s.C - s.B2 * s.B2);
  // volatile keeps the compiler from moving the rounding past the fault test below.
  const volatile double variance = static_cast<double>(q);
  if (Faulted()) return false;
  if (variance < 0.0) {
    ReportDomainError();
    FMinRisk = std::numeric_limits<Extended>::quiet_NaN();
  } else {
    FMinRisk = std::sqrt(static_cast<Extended>(variance));
  }
  return true;
}

void TPackageCalculator::ReportDomainError() {
  // The worker waits until the message has been dismissed on the main thread.
  Synchronize([this] { FReporter->ShowError(ProgramFileName(), "sqrt: DOMAIN error"); });
}

}  // namespace kelvora
