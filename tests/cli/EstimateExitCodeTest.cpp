// kelvora-estimate on every way a run can end: its exit code, its message and what it leaves
// on standard output. With the allocation failures, since memory running out is one of them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <ios>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/EstimateCommand.h"
#include "support/AllocationFailure.h"
#include "support/FailingStream.h"

namespace kelvora {
namespace {

using testing::gAllocationsBeforeFailure;

const std::string kHistory =
    "Date;A;B\n2024-01-02;1;2\n2024-01-03;2;2\n2024-01-04;1;4\n2024-01-05;2;3\n";

enum class Ending { Ok, FullDisk, ClosedPipe, ReadError, ThrowingOutput };

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the command to `ending`; with `failAt` from 0, that allocation of the run fails, and
// `reached` tells whether the run came to it.
Outcome RunEnding(Ending ending, long failAt = -1, bool* reached = nullptr) {
  const std::vector<std::string> arguments{"-"};
  std::istringstream history(kHistory);
  testing::TFailingStreamBuf failing(kHistory, kHistory.find("2024-01-03") + 4);
  std::istream in(ending == Ending::ReadError ? static_cast<std::streambuf*>(&failing)
                                              : history.rdbuf());
  std::ostringstream err;
  std::ostringstream text;
  std::ofstream full;
  int ends[2] = {-1, -1};
  std::optional<__gnu_cxx::stdio_filebuf<char>> pipeBuffer;
  std::ostream out(text.rdbuf());
  switch (ending) {
    case Ending::FullDisk:
    case Ending::ThrowingOutput:
      full.open("/dev/full");
      out.rdbuf(full.rdbuf());
      if (ending == Ending::ThrowingOutput) out.exceptions(std::ios::badbit);
      break;
    case Ending::ClosedPipe:
      EXPECT_EQ(pipe(ends), 0);
      close(ends[0]);
      pipeBuffer.emplace(ends[1], std::ios::out);
      out.rdbuf(&*pipeBuffer);
      break;
    case Ending::Ok:
    case Ending::ReadError:
      break;
  }
  gAllocationsBeforeFailure = failAt;
  const int exitCode = RunEstimateCommand(arguments, in, out, err);
  const bool failed = gAllocationsBeforeFailure.exchange(-1) < 0;
  if (reached != nullptr) *reached = failed;
  return {exitCode, text.str(), err.str()};
}

TEST(EstimateExitCodeTest, EachEndingHasItsCodeAndMessage) {
  // A closed pipe is a failed write, as the command's main makes it by ignoring SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string written = RunEnding(Ending::Ok).out;
  ASSERT_NE(written.find("\n2\n-\n"), std::string::npos) << written;
  const std::string cannotWrite = "kelvora-estimate: не удаётся записать задачу: ";
  struct Case {
    const char* name;
    Ending ending;
    int exitCode;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"ok", Ending::Ok, kExitEstimated, ""},
      {"full disk", Ending::FullDisk, kExitEstimateFailure, cannotWrite + "на диске нет места\n"},
      {"closed pipe", Ending::ClosedPipe, kExitEstimateFailure,
       cannotWrite + "канал закрыт с другой стороны\n"},
      {"read error", Ending::ReadError, kExitBadHistory,
       "kelvora-estimate: не удаётся прочитать стандартный ввод: ошибка ввода-вывода на "
       "строке 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunEnding(c.ending);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.ending == Ending::Ok ? written : "");
  }
  // Anything unforeseen (here a stream that throws) ends with exit 1 and its text.
  const Outcome thrown = RunEnding(Ending::ThrowingOutput);
  EXPECT_EQ(thrown.exitCode, kExitEstimateFailure);
  EXPECT_TRUE(thrown.err.starts_with("kelvora-estimate: непредвиденная ошибка: ")) << thrown.err;
}

// Every allocation of a run is made to fail in turn: exit 1 with a message, or (where the
// failure is harmless) the usual output; never a crash or half a problem with exit 0.
TEST(EstimateExitCodeTest, MemoryRunningOutEndsWithExitOne) {
  const Outcome plain = RunEnding(Ending::Ok);
  long failures = 0;
  for (long k = 0;; ++k) {
    bool reached = false;
    const Outcome run = RunEnding(Ending::Ok, k, &reached);
    if (!reached) break;  // past the last allocation
    ++failures;
    if (run.exitCode == kExitEstimated) {
      EXPECT_EQ(run.out, plain.out) << "allocation " << k;
      continue;
    }
    EXPECT_EQ(run.exitCode, kExitEstimateFailure) << "allocation " << k << ": " << run.err;
    // Only a write that fails part-way (the string stream finding no memory) leaves part of
    // the problem, as a full disk does; the message itself may find no memory either.
    const bool writeFailed = run.err.starts_with("kelvora-estimate: не удаётся записать задачу");
    if (!writeFailed) {
      EXPECT_EQ(run.out, "") << "allocation " << k;
    }
    EXPECT_TRUE(writeFailed || run.err.empty() ||
                run.err ==
                    "kelvora-estimate: не хватило памяти: история не помещается в "
                    "доступную память\n")
        << "allocation " << k << ": " << run.err;
  }
  EXPECT_GT(failures, 50);
}

}  // namespace
}  // namespace kelvora
