#!/usr/bin/env python3
"""Checks the long-only weights against cvxopt's quadratic-programming solver.

Usage: check_long_only_cvxopt.py TOOL

Generates problems (fixed seed; N = 2 .. 40, a range of conditioning, some with equal
returns, targets anywhere in [min mu, max mu] including both ends), solves them all with TOOL
(kelvora_long_only_weights) and each with cvxopt:
    minimise w' Sigma w  subject to  w >= 0, sum w = 1, mu'w = E.
Where cvxopt reports an optimal solution, every weight must agree to 1e-7. Fails when any
does not, or when cvxopt converges on too few problems for the check to mean anything.
"""

import subprocess
import sys

import numpy as np
from cvxopt import matrix, solvers

PROBLEMS = 240
TOLERANCE = 1e-7
MIN_CONVERGED = 0.8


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
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
