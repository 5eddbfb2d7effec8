#!/usr/bin/env python3
"""Checks the constrained frontier against cvxopt's linear and quadratic-programming solvers.

Usage: check_constrained_cvxopt.py TOOL

Generated problems (fixed seed; N = 2 .. 30, a range of conditioning) with per-security bounds
(some absent, some a limited short) and up to four groups (overlapping or not) whose limits a
random portfolio within the bounds meets, solved all with TOOL (kelvora_constrained_weights):
- the attainable range must match cvxopt's linear programs max / min mu'w to 1e-7 (infinite
  where cvxopt finds the program unbounded);
- the weights at a target inside it must agree with cvxopt's QP to 1e-7 where cvxopt converges;
- so must every corner's weights with cvxopt's QP at that corner's return, or else (at a
  corner some limit binds with a zero multiplier, where cvxopt's interior point stops short)
  they must meet every limit and have no more variance than cvxopt's answer.
Fails when any does not, or when cvxopt converges on too few problems for the check to mean
anything.
"""

import subprocess
import sys

import numpy as np

from constrained_problems import extreme_return, generate, inequalities, limit_words, solve_qp

PROBLEMS = 160
TOLERANCE = 1e-7
MIN_CONVERGED = 0.8


def problem_text(problem, target):
    n, mu, sigma = problem[0], problem[1], problem[2]
    words = [str(n), repr(float(target))] + [repr(float(x)) for x in mu]
    words += [repr(float(x)) for x in sigma.ravel()]
    return " ".join(words + limit_words(problem)) + "\n"


def better(problem, ours, peer):
    """Whether our weights meet the limits and have no more variance than the peer's."""
    sigma = problem[2]
    g, h = inequalities(problem)
    feasible = not len(h) or float(np.max(g @ ours - h)) <= 1e-12
    peer_variance = float(peer @ sigma @ peer)
    return feasible and float(ours @ sigma @ ours) <= peer_variance * (1 + 1e-12) + 1e-15


def parse(lines, start):
    """One problem's answer from TOOL's output: (answer fields, corners, range, next line)."""
    answer = lines[start].split()
    count = int(lines[start + 1].split()[1])
    corners = [np.array([float(x) for x in lines[start + 2 + k].split()]) for k in range(count)]
    span = lines[start + 2 + count].split()
    return answer, corners, (float(span[1]), float(span[2])), start + 3 + count


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rng = np.random.default_rng(20261217)
    problems, targets, ranges = [], [], []
    while len(problems) < PROBLEMS:
        problem = generate(rng)
        high, low = extreme_return(problem, 1), extreme_return(problem, -1)
        if high == "failed" or low == "failed":
            continue
        top = high if high is not None else float(problem[1].max()) + 0.5
        bottom = low if low is not None else float(problem[1].min()) - 0.5
        # The ends as cvxopt finds them, a hair inside: its own rounding may put them outside.
        pick = rng.uniform()
        inside = 1e-9 * (top - bottom)
        target = (top - inside if pick < 0.05 else bottom + inside if pick < 0.1 else
                  rng.uniform(bottom, top))
        problems.append(problem)
        targets.append(target)
        ranges.append((low, high))
    run = subprocess.run([sys.argv[1]],
                         input="".join(problem_text(p, t) for p, t in zip(problems, targets)),
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        print("tool failed:", run.returncode, run.stderr, file=sys.stderr)
        return 1
    lines = run.stdout.splitlines()
    failures = []
    converged = 0
    corner_checks = 0
    worst = 0.0
    at = 0
    for index, problem in enumerate(problems):
        answer, corners, (low, high), at = parse(lines, at)
        where = "problem %d (N = %d, %d groups)" % (index, problem[0], len(problem[5]))
        for ours, peer, name in ((low, ranges[index][0], "lowest"),
                                 (high, ranges[index][1], "highest")):
            expected = peer if peer is not None else (-np.inf if name == "lowest" else np.inf)
            if not (ours == expected or abs(ours - expected) <= TOLERANCE):
                failures.append("%s: %s return %r, cvxopt %r" % (where, name, ours, expected))
        if answer[0] != "solved":
            failures.append("%s refused: %s" % (where, " ".join(answer)))
            continue
        peer = solve_qp(problem, targets[index])
        if peer is not None:
            converged += 1
            difference = float(np.max(np.abs(np.array([float(x) for x in answer[1:-1]]) - peer)))
            worst = max(worst, difference)
            if difference > TOLERANCE:
                failures.append("%s: weights differ by %.3g" % (where, difference))
        for corner in corners:
            peer = solve_qp(problem, corner[0])
            if peer is None:
                continue
            corner_checks += 1
            difference = float(np.max(np.abs(corner[1:] - peer)))
            if difference > TOLERANCE and better(problem, corner[1:], peer):
                continue
            worst = max(worst, difference)
            if difference > TOLERANCE:
                failures.append("%s: corner at %.9g differs by %.3g" %
                                (where, corner[0], difference))
    print("cvxopt converged on %d of %d targets and %d corners; largest weight difference %.3g" %
          (converged, len(problems), corner_checks, worst))
    if converged < MIN_CONVERGED * len(problems):
        failures.append("cvxopt converged on too few problems")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
