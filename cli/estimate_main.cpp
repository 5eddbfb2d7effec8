// kelvora-estimate: a price history to a problem for kelvora-solve.
#include <iostream>
#include <string>
#include <vector>

#include "cli/EstimateCommand.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kelvora::RunEstimateCommand(arguments, std::cin, std::cout, std::cerr);
}
