// Memory running out anywhere in the command: every allocation of a run is made to fail in
// turn. Each run ends with exit 1 and a message (or, when the failure fell where it is
// harmless, with the usual result); never with a crash, another exit code or half a result
// reported as a success.
// Its own binary, since it replaces the global operator new (support/AllocationFailure.h).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/SolveCommand.h"
#include "support/AllocationFailure.h"

namespace kelvora {
namespace {

using testing::gAllocationsBeforeFailure;

TEST(AllocationFailureTest, EveryFailedAllocationEndsWithExitOne) {
  const std::string input = "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
  const std::string result =
      "1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222\n";
  const std::vector<std::string> arguments{"-"};
  long failures = 0;
  for (long k = 0;; ++k) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    gAllocationsBeforeFailure = k;
    const int exitCode = RunSolveCommand(arguments, in, out, err);
    const bool failed = gAllocationsBeforeFailure.exchange(-1) < 0;
    if (!failed) {
      // Past the last allocation: the plain run.
      EXPECT_EQ(exitCode, kExitSolved);
      EXPECT_EQ(out.str(), result);
      break;
    }
    ++failures;
    if (exitCode == kExitSolved) {
      EXPECT_EQ(out.str(), result) << "allocation " << k;
      continue;
    }
    EXPECT_EQ(exitCode, kExitFailure) << "allocation " << k << ": " << err.str();
    const std::string message = err.str();
    // Only a write that failed part-way leaves part of the result, as on a full disk.
    if (message.find("не удалось записать результат") == std::string::npos) {
      EXPECT_EQ(out.str(), "") << "allocation " << k;
    }
    EXPECT_TRUE(message.find("kelvora-solve: не хватило памяти") != std::string::npos ||
                message.find("kelvora-solve: не удалось записать результат") != std::string::npos ||
                message.empty())  // the message itself may find no memory in a string stream
        << "allocation " << k << ": " << message;
  }
  EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace kelvora
