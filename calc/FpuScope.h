#pragma once

// The floating-point state of a computation of the closed form. The x87 control word and the
// status flags belong to each thread, so every thread that computes sets its own and tests
// its own.

#include <fpu_control.h>

#include <cfenv>

namespace kelvora {

// Faults that end a computation; underflow, denormals and inexact results never do.
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Whether the calling thread has raised a fault since its FpuScope began.
inline bool Faulted() {
  return std::fetestexcept(kFaults) != 0;
}

// Extended precision and rounding to nearest for the duration of a computation on the
// calling thread, with the floating-point status clear on entry and on exit, so no pending
// fault leaks to the code that runs after it.
class FpuScope {
 public:
  FpuScope() {
    _FPU_GETCW(saved_);
    fpu_control_t cw = saved_;
    cw = static_cast<fpu_control_t>((cw & ~0x0F00u) | _FPU_EXTENDED | _FPU_RC_NEAREST);
    _FPU_SETCW(cw);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~FpuScope() {
    std::feclearexcept(FE_ALL_EXCEPT);
    _FPU_SETCW(saved_);
  }
  FpuScope(const FpuScope&) = delete;
  FpuScope& operator=(const FpuScope&) = delete;

 private:
  fpu_control_t saved_{};
};

// Puts the floating-point status flags back as they were on entry: for side computations
// whose faults must not count as the solver's (a refinement that overflows on its way to a
// refusal reports that itself).
class FaultFlagsKept {
 public:
  FaultFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~FaultFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
  FaultFlagsKept(const FaultFlagsKept&) = delete;
  FaultFlagsKept& operator=(const FaultFlagsKept&) = delete;

 private:
  std::fexcept_t saved_{};
};

}  // namespace kelvora
