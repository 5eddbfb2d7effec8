#pragma once

// The Russian sentences of the covariance diagnosis. Numbers arrive as texts: the cells' own
// texts, or computed values already formatted with the user's separator.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::diagnosis {

// Security numbers as Russian lists them: "2", "2 и 3", "2, 5 и 7". With `others` (a word
// such as "других") the list is open: "1, 2, 3 и других".
std::string JoinNumbers(const std::vector<std::uint32_t>& numbers, std::string_view others = {});

std::string AsymmetryMessage(std::uint32_t a, std::uint32_t b, const std::string& textAB,
                             const std::string& textBA);
std::string VarianceMessage(std::uint32_t i, const std::string& text);
// `covariance` is one cell's text, or both texts when the two cells differ.
std::string CorrelationMessage(std::uint32_t a, std::uint32_t b, const std::string& correlation,
                               const std::vector<std::string>& covariance,
                               const std::string& varianceA, const std::string& varianceB);
std::string NegativeVarianceMessage(const std::vector<std::uint32_t>& securities, bool open,
                                    const std::string& eigenvalue);
// An empty `condition` means singular.
std::string DependenceMessage(const std::vector<std::uint32_t>& securities, bool open,
                              const std::string& condition);
std::string EqualReturnsMessage(const std::string& text);
// The line that stands for the findings not listed.
std::string MoreMessage(std::size_t count);

}  // namespace kelvora::diagnosis
