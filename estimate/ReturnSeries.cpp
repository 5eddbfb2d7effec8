/*
 * Turns a history of prices or returns into a T x N return matrix. ComputeReturns first checks
 * every cell: prices must be above zero, and returns must not fall below -1 and must come one row
 * per day. It then keeps only the rows with no empty cell and forms each return from consecutive
 * kept rows, checking that each result is finite. Last, it rejects any security whose returns
 * never change. Each failure throws EEstimateError with the line, and where there is one the
 * column, of the offending cell.
 */
#include "estimate/ReturnSeries.h"

#include <cmath>
#include <string>
#include <vector>

#include "estimate/EstimateError.h"

namespace kelvora {

namespace {

bool RowComplete(const PriceHistory& history, std::size_t row) {
  const Extended* values = history.values.Row(row);
  for (std::size_t s = 0; s < history.SecurityCount(); ++s) {
    // An empty cell is held as NaN, so one NaN drops the whole row for every security.
    if (std::isnan(values[s])) return false;
  }
  return true;
}

void CheckPricesPositive(const PriceHistory& history) {
  for (std::size_t r = 0; r < history.RowCount(); ++r) {
    const Extended* values = history.values.Row(r);
    for (std::size_t s = 0; s < history.SecurityCount(); ++s) {
      // Written as !(x <= 0) so that NaN (an empty cell) passes; the check runs over all rows,
      // including those later dropped as incomplete.
      if (!(values[s] <= 0)) continue;
      throw EEstimateError(
          EstimateStatus::NonPositivePrice, history.lines[r],
          static_cast<int>(s) + history.firstValueField,
          CellText(history, history.lines[r], s) + ": цена должна быть больше нуля");
    }
  }
}

// A return is a price ratio less one: below -1 the price would have turned negative.
void CheckReturnsAboveTotalLoss(const PriceHistory& history) {
  for (std::size_t r = 0; r < history.RowCount(); ++r) {
    const Extended* values = history.values.Row(r);
    for (std::size_t s = 0; s < history.SecurityCount(); ++s) {
      // Exactly -1 (a total loss) is accepted; NaN passes as an empty cell.
      if (!(values[s] < -1)) continue;
      throw EEstimateError(EstimateStatus::ReturnBelowTotalLoss, history.lines[r],
                           static_cast<int>(s) + history.firstValueField,
                           CellText(history, history.lines[r], s) +
                               ": доходность ниже −100% (меньше −1): цена не бывает "
                               "отрицательной");
    }
  }
}

// Prices of one day are reduced to its last; returns within the day cannot be left out so.
void CheckNoIntradayReturns(const PriceHistory& history) {
  // A nonzero count of intraday rows dropped by the history is an error only for returns; for
  // prices it is harmless.
  if (history.intradayDropped == 0) return;
  throw EEstimateError(EstimateStatus::IntradayReturns, history.firstIntradayLine, 1,
                       "Строка " + std::to_string(history.firstIntradayLine) +
                           ", столбец 1: несколько доходностей за один день; у цен берётся "
                           "последняя цена дня, доходности же за день так не сложить: дайте "
                           "одну строку на день");
}

// A price ratio beyond the range of extended numbers (1e-4000 to 1e4000) gives no return.
void CheckReturnFinite(const PriceHistory& history, Extended value, std::size_t row,
                       std::size_t before, std::size_t security) {
  // Infinity or NaN here comes from a ratio that overflows or underflows the extended range, or
  // from a given return that is not finite.
  if (std::isfinite(value)) return;
  throw EEstimateError(
      EstimateStatus::OutOfRange, history.lines[row],
      static_cast<int>(security) + history.firstValueField,
      CellText(history, history.lines[row], security) + ": доходность" +
          (row == before ? std::string()
                         : " от цены строки " + std::to_string(history.lines[before])) +
          " выходит за пределы чисел");
}

std::string LineRange(const PriceHistory& history, const std::vector<std::size_t>& used) {
  std::int64_t low = history.lines[used.front()];
  std::int64_t high = history.lines[used.back()];
  // Swapping keeps the smaller line number first, whichever order the rows were stored in.
  if (low > high) std::swap(low, high);
  return "Строки " + std::to_string(low) + "–" + std::to_string(high);
}

[[noreturn]] void ThrowTooFewDates(const PriceHistory& history, std::size_t complete,
                                   ValueKind values) {
  // Must match 2 + offset in ComputeReturns: prices lose one row to the first ratio, so three
  // complete rows give two returns.
  const std::size_t needed = values == ValueKind::Prices ? 3 : 2;
  throw EEstimateError(EstimateStatus::TooFewDates, 0, 0,
                       "Слишком мало дат: полных строк (без пустых ячеек) " +
                           std::to_string(complete) + " из " + std::to_string(history.RowCount()) +
                           ", нужно не меньше " + std::to_string(needed) +
                           (values == ValueKind::Prices ? " (две доходности)" : ""));
}

void CheckNoConstantColumn(const PriceHistory& history, const SeriesMatrix& returns,
                           const std::vector<std::size_t>& used, ValueKind values) {
  for (std::size_t s = 0; s < returns.columns; ++s) {
    bool constant = true;
    for (std::size_t t = 1; t < returns.rows && constant; ++t) {
      // Each value is compared with the first; the loop stops at the first difference, so a single
      // change clears the column.
      constant = returns(t, s) == returns(0, s);
    }
    if (!constant) continue;
    throw EEstimateError(EstimateStatus::ConstantColumn, 0,
                         static_cast<int>(s) + history.firstValueField,
                         LineRange(history, used) + ", " + history.ColumnText(s) + ": " +
                             (values == ValueKind::Prices ? "доходность" : "значение") +
                             " не меняется, ковариационная матрица была бы вырожденной");
  }
}

}  // namespace

ReturnSeries ComputeReturns(const PriceHistory& history, ValueKind values, ReturnKind kind) {
  const std::size_t count = history.SecurityCount();
  if (values == ValueKind::Prices) {
    CheckPricesPositive(history);
  } else {
    CheckReturnsAboveTotalLoss(history);
    CheckNoIntradayReturns(history);
  }
  std::vector<std::size_t> used;
  for (std::size_t r = 0; r < history.RowCount(); ++r) {
    if (RowComplete(history, r)) used.push_back(r);
  }
  // From prices, return t divides kept row t + 1 by kept row t. For example, kept rows {0, 2, 3}
  // give two returns, row2/row0 - 1 and row3/row2 - 1, with endRows {2, 3}. Given returns map one
  // to one, with offset 0.
  const std::size_t offset = values == ValueKind::Prices ? 1 : 0;
  if (used.size() < 2 + offset) ThrowTooFewDates(history, used.size(), values);

  ReturnSeries series;
  // Counts only the rows dropped for an empty cell; intraday rows dropped earlier by the history
  // are not included.
  series.droppedDates = history.RowCount() - used.size();
  series.firstRow = used.front();
  series.lastRow = used.back();
  series.returns = SeriesMatrix(used.size() - offset, count);
  series.endRows.assign(used.begin() + static_cast<std::ptrdiff_t>(offset), used.end());
  for (std::size_t t = 0; t < series.returns.rows; ++t) {
    const Extended* now = history.values.Row(used[t + offset]);
    const Extended* before = history.values.Row(used[t]);
    for (std::size_t s = 0; s < count; ++s) {
      Extended& out = series.returns(t, s);
      if (values == ValueKind::Returns) {
        out = now[s];
      } else if (kind == ReturnKind::Log) {
        out = std::log(now[s] / before[s]);
      } else {
        out = now[s] / before[s] - 1;
      }
      // For given returns, used[t] equals used[t + offset], so the message names just the cell and
      // no earlier price line.
      CheckReturnFinite(history, out, used[t + offset], used[t], s);
    }
  }
  // Runs last, on the final returns, because a constant column makes the covariance matrix
  // singular.
  CheckNoConstantColumn(history, series.returns, used, values);
  return series;
}

}  // namespace kelvora
