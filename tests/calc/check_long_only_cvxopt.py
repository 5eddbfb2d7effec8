#!/usr/bin/env python3
"""Checks the long-only weights against cvxopt's quadratic-programming solver.

Usage: check_long_only_cvxopt.py TOOL

Ordinary problems (fixed seed; N = 2 .. 40, a range of conditioning, some with equal
returns, targets anywhere in [min mu, max mu] including both ends), solved all with TOOL
(kelvora_long_only_weights) and each with cvxopt:
    minimise w' Sigma w  subject to  w >= 0, sum w = 1, mu'w = E.
Where cvxopt reports an optimal solution, every weight must agree to 1e-7. Fails when any
does not, or when cvxopt converges on too few problems for the check to mean anything.

Hard problems next (condition 1e8 .. 1e14, near-duplicate securities, tiny specific risk,
returns 1e-16 .. 1e-6 apart, returns and matrices scaled by 1e-300 .. 1e300, identical
securities): TOOL may refuse some, but every answer it gives must meet sum w = 1 and mu'w = E
to the rounding bound the solver's check states (recomputed here in 60-digit decimals from the
very texts TOOL read) and 0 <= w <= 1, and its variance may not exceed that of cvxopt's
optimum of the same problem brought to a scale cvxopt can resolve (Sigma over its largest
variance, returns shifted and stretched to [0, 1], which changes no optimal weight).
"""

import decimal
import subprocess
import sys
from decimal import Decimal

import numpy as np
from cvxopt import matrix, solvers

PROBLEMS = 240
TOLERANCE = 1e-7
MIN_CONVERGED = 0.8
HARD_PROBLEMS = 120
# The unit roundoff of an 80-bit extended value, and what 21 printed digits may add.
UNIT_ROUNDOFF = Decimal(2) ** -64
PRINTED = Decimal("1e-21")
# cvxopt works in double precision: an optimum it reports may sit this far below the exact
# one (relative to the largest variance) through its own tolerances.
VARIANCE_SLACK = 1e-9
decimal.getcontext().prec = 60


def generate(rng):
    n = int(rng.integers(2, 41))
    # Sigma = Q diag(e) Q' with eigenvalues spread over up to three decades: further apart,
    # cvxopt's own weights drift towards the tolerance.
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    decades = rng.uniform(0.0, 3.0)
    e = 0.04 * 10.0 ** (-decades * rng.uniform(0.0, 1.0, n))
    sigma = (q * e) @ q.T
    sigma = (sigma + sigma.T) / 2
    mu = rng.uniform(0.01, 0.2, n)
    if rng.uniform() < 0.3:
        mu = np.round(mu, 2)
    if mu.min() == mu.max():
        mu[0] += 0.01
    pick = rng.uniform()
    if pick < 0.05:
        target = mu.min()
    elif pick < 0.1:
        target = mu.max()
    else:
        target = rng.uniform(mu.min(), mu.max())
    return n, float(target), mu, sigma


def problem_text(n, target, mu, sigma):
    numbers = [str(n), repr(target)] + [repr(float(x)) for x in mu]
    numbers += [repr(float(x)) for x in sigma.ravel()]
    return " ".join(numbers) + "\n"


def to_extended(x):
    """The 80-bit extended value nearest to the decimal x, as TOOL reads it."""
    if x == 0:
        return x
    exponent = x.copy_abs().log10() / Decimal(2).log10()
    shift = 63 - int(exponent.to_integral_value(rounding=decimal.ROUND_FLOOR))
    scaled = (x * Decimal(2) ** shift).to_integral_value(rounding=decimal.ROUND_HALF_EVEN)
    if abs(scaled) >= 2 ** 64:  # the floor of the logarithm was one too low
        scaled = (x * Decimal(2) ** (shift - 1)).to_integral_value(
            rounding=decimal.ROUND_HALF_EVEN)
        shift -= 1
    return scaled / Decimal(2) ** shift


def hard_kind(index):
    return ["condition", "near-duplicates", "tiny-specific-risk", "returns-apart", "scaled",
            "identical"][index % 6]


def hard_generate(rng, index):
    """A hard problem as the texts TOOL reads and the double-precision problem of the same
    optimum for cvxopt: (kind, n, target text, return texts, covariance texts, cvxopt problem)."""
    kind = hard_kind(index)
    n = int(rng.integers(2, 21))
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    if kind == "condition":
        e = 0.04 * 10.0 ** (-rng.uniform(8.0, 14.0) * rng.uniform(0.0, 1.0, n))
        e[0] = 0.04
        sigma = (q * e) @ q.T
    elif kind == "tiny-specific-risk":
        b = rng.standard_normal((n, int(rng.integers(1, 4)))) * 0.2
        sigma = b @ b.T + np.diag(rng.uniform(1e-12, 1e-9, n))
    else:
        sigma = (q * (0.04 * 10.0 ** (-2.0 * rng.uniform(0.0, 1.0, n)))) @ q.T
    sigma = (sigma + sigma.T) / 2
    mu = rng.uniform(0.01, 0.2, n)
    if kind in ("near-duplicates", "identical") and n >= 3:
        sigma[1, :] = sigma[0, :]
        sigma[:, 1] = sigma[:, 0]
        sigma[1, 1] = sigma[0, 0] * (1.0 if kind == "identical" else 1.0 + 1e-9)
        mu[1] = mu[0] if kind == "identical" else mu[0] * (1.0 + 1e-12)
    lo, hi = float(mu.min()), float(mu.max())
    target = lo + (hi - lo) * float(rng.uniform())
    # The texts: returns and target as printed from doubles, except where they sit 1e-16 ..
    # 1e-6 apart (written exactly in decimals), the whole problem possibly scaled.
    mu_text = [repr(float(x)) for x in mu]
    target_text = repr(target)
    cvx_mu = mu
    cvx_target = target
    if kind == "returns-apart":
        spread = Decimal(10) ** int(rng.integers(-16, -5))
        steps = rng.uniform(0.0, 1.0, n)
        mu_text = [str(Decimal("0.1") + spread * Decimal(repr(float(u)))) for u in steps]
        t = float(rng.uniform(steps.min(), steps.max()))
        target_text = str(Decimal("0.1") + spread * Decimal(repr(t)))
        # cvxopt gets the returns TOOL holds: the texts rounded to extended values.
        cvx_mu = np.array([float((to_extended(Decimal(x)) - Decimal("0.1")) / spread)
                           for x in mu_text])
        cvx_target = float((to_extended(Decimal(target_text)) - Decimal("0.1")) / spread)
    sigma_text = [repr(float(x)) for x in sigma.ravel()]
    if kind == "scaled":
        scale = int(rng.integers(-300, 301))
        mu_scale = int(rng.integers(-300, 301))
        sigma_text = [str(Decimal(x).scaleb(scale)) for x in sigma_text]
        mu_text = [str(Decimal(x).scaleb(mu_scale)) for x in mu_text]
        target_text = str(Decimal(target_text).scaleb(mu_scale))
    return kind, n, target_text, mu_text, sigma_text, (n, cvx_target, cvx_mu, sigma)


def hard_text(problem):
    _, n, target_text, mu_text, sigma_text, _ = problem
    return " ".join([str(n), target_text] + mu_text + sigma_text) + "\n"


def hard_check(problem, fields):
    """What is wrong with TOOL's answer to a hard problem, or None."""
    kind, n, target_text, mu_text, sigma_text, cvx_problem = problem
    weights = [Decimal(x) for x in fields[1:-1]]
    if len(weights) != n:
        return "%d weights" % len(weights)
    mu = [to_extended(Decimal(x)) for x in mu_text]
    target = to_extended(Decimal(target_text))
    if min(weights) < 0 or max(weights) > 1:
        return "a weight outside [0, 1]"
    # The solver's bounds (calc/BoundedCheck.h), plus the rounding of the printed weights to
    # 21 digits.
    largest = max(abs(m) for m in mu)
    count = Decimal(n)
    sum_bound = (count + 3) * UNIT_ROUNDOFF * sum(abs(w) for w in weights) + count * PRINTED
    return_bound = ((2 * count + 10) * UNIT_ROUNDOFF + count * PRINTED) * largest
    if abs(sum(weights) - 1) > sum_bound:
        return "sum w - 1 = %.3g beyond %.3g" % (sum(weights) - 1, sum_bound)
    missed = sum(m * w for m, w in zip(mu, weights)) - target
    if abs(missed) > return_bound:
        return "mu'w - E = %.3g beyond %.3g" % (missed, return_bound)
    peer = solve_cvxopt(*cvx_problem)
    if peer is None:
        return None
    sigma = cvx_problem[3]
    largest_variance = float(np.max(np.diag(sigma)))
    ours = np.array([float(w) for w in weights])
    ours_variance = float(ours @ sigma @ ours)
    peer_variance = float(peer @ sigma @ peer)
    if ours_variance > peer_variance + VARIANCE_SLACK * largest_variance:
        return "variance %.17g above cvxopt's %.17g" % (ours_variance, peer_variance)
    return None


def check_hard(tool):
    rng = np.random.default_rng(20261216)
    problems = [hard_generate(rng, index) for index in range(HARD_PROBLEMS)]
    run = subprocess.run([tool], input="".join(hard_text(p) for p in problems),
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        return ["tool failed on the hard problems: %d %s" % (run.returncode, run.stderr)]
    lines = run.stdout.splitlines()
    if len(lines) != len(problems):
        return ["tool answered %d of %d hard problems" % (len(lines), len(problems))]
    failures = []
    solved = {}
    refusals = set()
    for index, (problem, line) in enumerate(zip(problems, lines)):
        fields = line.split()
        kind = problem[0]
        solved.setdefault(kind, [0, 0])[1] += 1
        if fields[0] != "solved":
            refusals.add(" ".join(fields[2:])[:90])
            continue
        solved[kind][0] += 1
        wrong = hard_check(problem, fields)
        if wrong is not None:
            failures.append("hard problem %d (%s, N = %d): %s" % (index, kind, problem[1], wrong))
    print("hard problems answered: " +
          ", ".join("%s %d of %d" % (k, v[0], v[1]) for k, v in solved.items()))
    for refusal in sorted(refusals):
        print("refused:", refusal)
    # A matrix that rounding to doubles left indefinite is refused, but no kind as a rule.
    for kind, (answered, total) in solved.items():
        if answered < total // 2:
            failures.append("%s: only %d of %d answered" % (kind, answered, total))
    return failures


def solve_cvxopt(n, target, mu, sigma):
    solvers.options.update(
        {"show_progress": False, "abstol": 1e-14, "reltol": 1e-14, "feastol": 1e-14,
         "maxiters": 200})
    result = solvers.qp(
        matrix(2.0 * sigma), matrix(np.zeros(n)), matrix(-np.eye(n)), matrix(np.zeros(n)),
        matrix(np.vstack([np.ones(n), mu])), matrix(np.array([1.0, target])))
    if result["status"] != "optimal":
        return None
    return np.array(result["x"]).ravel()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rng = np.random.default_rng(20240612)
    problems = [generate(rng) for _ in range(PROBLEMS)]
    run = subprocess.run([sys.argv[1]], input="".join(problem_text(*p) for p in problems),
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        print("tool failed:", run.returncode, run.stderr, file=sys.stderr)
        return 1
    lines = run.stdout.splitlines()
    if len(lines) != len(problems):
        print("tool answered %d of %d problems" % (len(lines), len(problems)), file=sys.stderr)
        return 1

    converged = 0
    failures = []
    worst = 0.0
    for index, (problem, line) in enumerate(zip(problems, lines)):
        fields = line.split()
        if fields[0] != "solved":
            failures.append("problem %d refused: %s" % (index, line))
            continue
        ours = np.array([float(x) for x in fields[1:-1]])
        peer = solve_cvxopt(*problem)
        if peer is None:
            continue
        converged += 1
        difference = float(np.max(np.abs(ours - peer)))
        worst = max(worst, difference)
        if difference > TOLERANCE:
            failures.append("problem %d (N = %d): weights differ by %.3g" %
                            (index, problem[0], difference))

    print("cvxopt converged on %d of %d problems; largest weight difference %.3g" %
          (converged, len(problems), worst))
    if converged < MIN_CONVERGED * len(problems):
        failures.append("cvxopt converged on too few problems")
    failures += check_hard(sys.argv[1])
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
