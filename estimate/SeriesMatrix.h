#pragma once

// A dense row-major matrix of extended values: a history (one row a date, one column a
// security) or a covariance matrix.

#include <cstddef>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

struct SeriesMatrix {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<Extended> values;

  SeriesMatrix() = default;
  SeriesMatrix(std::size_t rowCount, std::size_t columnCount)
      : rows(rowCount), columns(columnCount), values(rowCount * columnCount) {}

  Extended& operator()(std::size_t row, std::size_t column) {
    return values[row * columns + column];
  }
  Extended operator()(std::size_t row, std::size_t column) const {
    return values[row * columns + column];
  }
  const Extended* Row(std::size_t row) const { return values.data() + row * columns; }
};

}  // namespace kelvora
