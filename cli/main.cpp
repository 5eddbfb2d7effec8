// kelvora-solve: solves one problem file headless, with the window's loading and solver.
#include <iostream>
#include <string>
#include <vector>

#include "cli/SolveCommand.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kelvora::RunSolveCommand(arguments, std::cin, std::cout, std::cerr);
}
