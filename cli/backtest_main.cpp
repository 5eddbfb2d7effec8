// kelvora-backtest: the rules replayed over a price history.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/BacktestCommand.h"

int main(int argc, char** argv) {
  // A reader that went away is a failed write (exit 1 with a message), not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // Unsynchronised, standard input is a file buffer, which reports a read error of the device
  // rather than taking it for the end of the input.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return kelvora::RunBacktestCommand(arguments, std::cin, std::cout, std::cerr);
}
