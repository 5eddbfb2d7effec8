#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kelvora {

// Exit codes of kelvora-solve.
inline constexpr int kExitSolved = 0;
// The result or the usage could not be written, or memory ran out.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitNoSolution = 3;

// Runs kelvora-solve with the arguments after the program name. `in` is the problem for FILE
// "-". On success writes the weights and the risk to `out`; every message goes to `err`, the
// core's messages included. Solves on the calling thread, which it records as the main
// thread. Returns the exit code.
int RunSolveCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err);

}  // namespace kelvora
