/*
 * Chooses between the double-precision factorisation and the extended-precision elimination for
 * the unconstrained solve, then runs it. SolvesFast decides from the method and the count, and
 * SpaceFor sizes the load to match. SolveByMethod tries the factorisation first when chosen.
 * Otherwise, or when it fails, SolveByMethod adds the elimination's space and eliminates, writing
 * FallbackText's line to standard error if there is one.
 */
#include "cli/SolveMethod.h"

#include <atomic>

#include "platform/FloatConvert.h"

namespace kelvora {

// Automatic has no name here; any text other than these two yields nothing.
std::optional<SolveMethod> SolveMethodNamed(const std::string& name) {
  if (name == "design") return SolveMethod::Design;
  if (name == "fast") return SolveMethod::Fast;
  return std::nullopt;
}

bool SolvesFast(SolveMethod method, std::uint32_t count) {
  // Fast always factorises and Design never does. Automatic factorises only above kFastAbove, so a
  // count equal to it still takes the elimination.
  return method == SolveMethod::Fast || (method == SolveMethod::Automatic && count > kFastAbove);
}

ClosedFormSpace SpaceFor(SolveMethod method, std::uint32_t count) {
  // ValuesOnly loads just V and m, which is why a fast solve that falls back has to add the
  // elimination's space later.
  return SolvesFast(method, count) ? ClosedFormSpace::ValuesOnly : ClosedFormSpace::Elimination;
}

std::string FallbackText(const FastClosedFormResult& fast, char separator) {
  const std::string head = "решено исключением: ";
  switch (fast.status) {
    case FastClosedFormStatus::NotFactored:
      return head +
             "разложение Холецкого в двойной точности не годится: ковариационная матрица не "
             "положительно определена или слишком плохо обусловлена для точности double";
    case FastClosedFormStatus::NotConverged:
      // Both numbers are written in general format to 4 significant digits, using the command's
      // decimal separator.
      return head + "уточнение разложения в двойной точности не сошлось (обратная ошибка " +
             FloatToStrF(fast.backwardError, TFloatFormat::ffGeneral, 4, 0, separator) +
             " при допуске " + FloatToStrF(fast.bound, TFloatFormat::ffGeneral, 4, 0, separator) +
             "): ковариационная матрица слишком плохо обусловлена";
    // The elimination's own cases: its answer or refusal says all there is to say, and the
    // diagnosis before it names differing cells.
    case FastClosedFormStatus::Unsymmetric:
    case FastClosedFormStatus::EqualReturns:
    case FastClosedFormStatus::NotFinite:
    case FastClosedFormStatus::Solved:
    case FastClosedFormStatus::Stopped:
      // These statuses yield the empty text, so SolveByMethod writes no line for them.
      break;
  }
  return {};
}

ClosedFormResult SolveByMethod(
    ClosedFormBuffers& buffers, Extended targetReturn, SolveMethod method, char separator,
    const std::function<ClosedFormResult(const ClosedFormStorage&)>& eliminate, std::ostream& err) {
  const ClosedFormStorage values = buffers.Storage();
  if (SolvesFast(method, values.count)) {
    // The factorisation is never stopped; this flag stays false.
    const std::atomic<bool> stop{false};
    FastClosedFormResult fast = SolveFastClosedForm(values, targetReturn, stop);
    if (fast.status == FastClosedFormStatus::Solved) return std::move(fast.answer);
    if (const std::string text = FallbackText(fast, separator); !text.empty()) {
      err << "kelvora-solve: " << text << '\n';
    }
  }
  // Reached both when the factorisation was not chosen and when it failed. Storage is taken again
  // rather than reusing `values`, which was taken before the added space.
  buffers.AddEliminationSpace();
  return eliminate(buffers.Storage());
}

}  // namespace kelvora
