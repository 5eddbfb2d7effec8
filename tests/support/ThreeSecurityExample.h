#pragma once

// The three-security example that the window, the calculator and the command are checked
// on, with '.' for the separator (Sep() in a test swaps it for the locale's). The weights
// and the risk were solved by hand: w = (15, 14, 15) / 44, risk = sqrt(w' V w).

namespace kelvora::testing::example {

// kCovariance[c][r] is grid cell (c + 1, r + 1); the matrix is symmetric.
constexpr const char* kCovariance[3][3] = {{"0.04000", "0.01000", "0.00000"},
                                           {"0.01000", "0.09000", "0.02000"},
                                           {"0.00000", "0.02000", "0.16000"}};
constexpr const char* kReturns[3] = {"0.10000", "0.15000", "0.20000"};
constexpr const char* kTarget = "0.15";
// As the window shows them: general format, 10 digits.
constexpr const char* kWeights[3] = {"0.3409090909", "0.3181818182", "0.3409090909"};
constexpr const char* kRisk = "0.1971386222";

}  // namespace kelvora::testing::example
