/*
 * Runs the closed-form solve while a reporter thread rewrites one progress line on standard error.
 * SolveShowingProgress creates the reporter only when asked and gives the solve a callback that
 * stores the step count in an atomic. The reporter's thread reads that count every quarter second
 * and formats it with ProgressLine. Destroying the reporter at the end of the function clears the
 * line.
 */
#include "cli/SolveProgress.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace kelvora {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kRefresh = 250ms;
// Carriage return, then erase to the end of the line.
constexpr const char* kClearLine = "\r\033[K";

// Rounds to whole seconds, and minutes are not capped at 59: 125.6 s becomes 126 s, printed as
// 2:06.
std::string MinutesAndSeconds(Clock::duration time) {
  const auto seconds = std::chrono::round<std::chrono::seconds>(time).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

// Rewrites the line from its own thread until destroyed; the solve only stores the steps done.
class ProgressReporter {
 public:
  ProgressReporter(std::ostream& err, std::uint32_t count)
      : err_(err),
        count_(count),
        start_(Clock::now()),
        thread_([this](std::stop_token stop) { Report(stop); }) {}
  // Stopping and joining before the clear means the thread cannot redraw the line after it has
  // been erased.
  ~ProgressReporter() {
    thread_.request_stop();
    thread_.join();
    err_ << kClearLine << std::flush;
  }
  ProgressReporter(const ProgressReporter&) = delete;
  ProgressReporter& operator=(const ProgressReporter&) = delete;

  void StepsDone(std::uint32_t steps) { steps_.store(steps, std::memory_order_relaxed); }

 private:
  void Report(const std::stop_token& stop) {
    // The mutex and condition variable are local and nothing notifies them. wait_for returns early
    // only when stop is requested, which also ends the loop; otherwise the line is redrawn once
    // every kRefresh, starting with an immediate first draw.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    do {
      const std::uint32_t steps = steps_.load(std::memory_order_relaxed);
      err_ << kClearLine << ProgressLine(steps, count_, Clock::now() - start_) << std::flush;
    } while (!wake.wait_for(lock, stop, kRefresh, [&stop] { return stop.stop_requested(); }));
  }

  std::ostream& err_;
  const std::uint32_t count_;
  const Clock::time_point start_;
  std::atomic<std::uint32_t> steps_{0};
  std::jthread thread_;
};

}  // namespace

bool ShowsProgress(const std::ostream& err, std::uint32_t count, bool quiet) {
  // The address comparison admits only std::cerr itself, so a captured test stream never gets the
  // line even when standard error is a terminal.
  return !quiet && count >= kProgressFrom && &err == &std::cerr && isatty(STDERR_FILENO) == 1;
}

std::string ProgressLine(std::uint32_t steps, std::uint32_t count, Clock::duration elapsed) {
  // The 64-bit product keeps steps * 100 from overflowing, and a count of 0 reads as done; 300 of
  // 600 steps gives 50.
  const std::uint32_t percent =
      count == 0 ? 100 : static_cast<std::uint32_t>(std::uint64_t{steps} * 100 / count);
  std::string line = "kelvora-solve: исключение " + std::to_string(percent) + "% (шагов " +
                     std::to_string(steps) + " из " + std::to_string(count) + "), прошло " +
                     MinutesAndSeconds(elapsed);
  const double done = EliminationShareDone(steps, count);
  // Time left scales the elapsed time by work left over work done: with done 0.25 after 1:00, 3:00
  // is left. The estimate is skipped before the first step and once the share done reaches 1.
  if (steps > 0 && done < 1.0) {
    const auto left = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(elapsed) * ((1.0 - done) / done));
    line += ", осталось около " + MinutesAndSeconds(left);
  }
  return line;
}

ClosedFormResult SolveShowingProgress(const ClosedFormStorage& storage, Extended targetReturn,
                                      unsigned threads, bool showProgress, std::ostream& err) {
  // Nothing here ever cancels the solve.
  const std::atomic<bool> neverStop{false};
  ClosedFormOptions options;
  options.workers = threads;
  // As a local, the reporter outlives SolveClosedForm's return, and its destructor clears the line
  // before the caller gets the result.
  std::optional<ProgressReporter> reporter;
  if (showProgress) {
    reporter.emplace(err, storage.count);
    options.progress = [&reporter](std::uint32_t steps) { reporter->StepsDone(steps); };
  }
  return SolveClosedForm(storage, targetReturn, neverStop, options);
}

}  // namespace kelvora
