#!/usr/bin/env python3
"""Checks the tangency portfolio and the portfolio at a target risk against cvxopt.

Usage: check_risk_free_cvxopt.py TOOL

Generated problems (fixed seed; N = 2 .. 40, eigenvalues over up to three decades, some
returns rounded so that several are equal), each asked unconstrained and long-only, and
problems with weight limits (bounds and groups, as the constrained check makes them), solved
all with TOOL (kelvora_risk_free_weights) and each with cvxopt:

- the tangency portfolio at rate r, by the usual change of variables: minimise y'Sigma y
  subject to (mu - r 1)'y = 1 (and y >= 0 long-only; with limits l <= w <= u and the groups'
  limits, which hold for y = k w as l k <= y <= u k, 1'y = k, k >= 0); w = y / 1'y.
- the portfolio at target risk S: TOOL's return E is taken to cvxopt, whose least-variance
  portfolio at E (w >= 0 long-only, or within the limits) must have TOOL's weights, and TOOL's
  risk must be S (or, with S above the riskiest corner, the highest attainable return).

Where cvxopt reports an optimal solution, every weight must agree to 1e-7. Fails when any does
not, when TOOL refuses a problem that has an answer, or when cvxopt converges on too few.
"""

import subprocess
import sys

import numpy as np
from cvxopt import matrix, solvers

import constrained_problems as limited

PROBLEMS = 160
LIMITED_PROBLEMS = 80
TOLERANCE = 1e-7
RISK_TOLERANCE = 1e-12
MIN_CONVERGED = 0.8


def generate(rng):
    n = int(rng.integers(2, 41))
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
    return n, mu, sigma


def unconstrained_vertex(mu, sigma):
    ones = np.ones(len(mu))
    g = np.linalg.solve(sigma, ones)
    return float(mu @ g / (ones @ g)), float(1.0 / np.sqrt(ones @ g))


def options():
    solvers.options.update(
        {"show_progress": False, "abstol": 1e-14, "reltol": 1e-14, "feastol": 1e-14,
         "maxiters": 200})


def peer_tangency(n, mu, sigma, rate, long_only):
    options()
    g = matrix(-np.eye(n)) if long_only else None
    h = matrix(np.zeros(n)) if long_only else None
    result = solvers.qp(matrix(2.0 * sigma), matrix(np.zeros(n)), g, h,
                        matrix((mu - rate).reshape(1, n)), matrix(np.array([1.0])))
    if result["status"] != "optimal":
        return None
    y = np.array(result["x"]).ravel()
    return y / y.sum()


def peer_at_return(n, mu, sigma, target, long_only):
    options()
    g = matrix(-np.eye(n)) if long_only else None
    h = matrix(np.zeros(n)) if long_only else None
    result = solvers.qp(matrix(2.0 * sigma), matrix(np.zeros(n)), g, h,
                        matrix(np.vstack([np.ones(n), mu])), matrix(np.array([1.0, target])))
    if result["status"] != "optimal":
        return None
    return np.array(result["x"]).ravel()


def long_only_extremes(n, mu, sigma):
    """The long-only minimum risk (from cvxopt) and the risk of the best security of max mu."""
    options()
    result = solvers.qp(matrix(2.0 * sigma), matrix(np.zeros(n)), matrix(-np.eye(n)),
                        matrix(np.zeros(n)), matrix(np.ones((1, n))), matrix(np.array([1.0])))
    w = np.array(result["x"]).ravel()
    top = peer_at_return(n, mu, sigma, float(mu.max()), True)
    top_risk = float(np.sqrt(top @ sigma @ top)) if top is not None else float(
        np.sqrt(sigma[int(np.argmax(mu)), int(np.argmax(mu))]))
    return float(np.sqrt(w @ sigma @ w)), float(w @ mu), top_risk


def questions(rng):
    """(question, long_only, n, x, mu, sigma): tangency 0 at rate x, target risk 1 at risk x."""
    asked = []
    for _ in range(PROBLEMS):
        n, mu, sigma = generate(rng)
        vertex, minimum = unconstrained_vertex(mu, sigma)
        long_minimum, long_vertex, top_risk = long_only_extremes(n, mu, sigma)
        long_only = bool(rng.uniform() < 0.5)
        if rng.uniform() < 0.5:
            if long_only:
                rate = rng.uniform(float(mu.min()) - 0.05, float(mu.max()) - 0.005)
            else:
                rate = vertex - rng.uniform(0.002, 0.1)
            asked.append((0, long_only, n, float(rate), mu, sigma))
        else:
            if long_only:
                risk = rng.uniform(long_minimum * 1.0001, top_risk * 1.2)
            else:
                risk = minimum * rng.uniform(1.0001, 3.0)
            asked.append((1, long_only, n, float(risk), mu, sigma))
    return asked


def limited_minimum(problem):
    """The least-variance portfolio within the limits: (risk, return)."""
    n, mu, sigma = problem[0], problem[1], problem[2]
    g, h = limited.inequalities(problem)
    options()
    result = solvers.qp(matrix(2.0 * sigma), matrix(np.zeros(n)), matrix(g) if len(h) else None,
                        matrix(h) if len(h) else None, matrix(np.ones((1, n))),
                        matrix(np.array([1.0])))
    if result["status"] != "optimal":
        return None
    w = np.array(result["x"]).ravel()
    return float(np.sqrt(w @ sigma @ w)), float(mu @ w)


def limited_questions(rng):
    """Tangency and target-risk questions on problems with limits (kind 2)."""
    asked = []
    while len(asked) < LIMITED_PROBLEMS:
        problem = limited.generate(rng)
        minimum = limited_minimum(problem)
        # Problems whose highest return cvxopt cannot find would leave a target risk unchecked.
        if minimum is None or limited.extreme_return(problem, 1) == "failed":
            continue
        n, mu, sigma = problem[0], problem[1], problem[2]
        if rng.uniform() < 0.5:
            rate = minimum[1] - rng.uniform(0.002, 0.05)
            asked.append((0, 2, n, float(rate), mu, sigma, problem))
        else:
            risk = minimum[0] * rng.uniform(1.0001, 3.0)
            asked.append((1, 2, n, float(risk), mu, sigma, problem))
    return asked


def peer_limited_tangency(problem, rate):
    """The change of variables with the limits made homogeneous in (y, k)."""
    n, mu, sigma = problem[0], problem[1], problem[2]
    g, h = limited.inequalities(problem)
    rows = np.hstack([g, -h.reshape(-1, 1)]) if len(h) else np.zeros((0, n + 1))
    rows = np.vstack([rows, np.append(np.zeros(n), -1.0)])
    p = np.zeros((n + 1, n + 1))
    p[:n, :n] = 2.0 * sigma
    a = np.vstack([np.append(mu - rate, 0.0), np.append(np.ones(n), -1.0)])
    options()
    try:
        result = solvers.qp(matrix(p), matrix(np.zeros(n + 1)), matrix(rows),
                            matrix(np.zeros(len(rows))), matrix(a), matrix(np.array([1.0, 0.0])))
    except (ArithmeticError, ValueError):
        return None
    if result["status"] != "optimal":
        return None
    x = np.array(result["x"]).ravel()
    return x[:n] / x[n]


def problem_text(question, kind, n, x, mu, sigma, problem=None):
    numbers = [str(question), str(int(kind)), str(n), repr(x)]
    numbers += [repr(float(v)) for v in mu] + [repr(float(v)) for v in sigma.ravel()]
    if problem is not None:
        numbers += limited.limit_words(problem)
    return " ".join(numbers) + "\n"


def check(index, asked, fields):
    question, kind_number, n, x, mu, sigma = asked[:6]
    problem = asked[6] if len(asked) > 6 else None
    long_only = kind_number == 1
    kind = ("tangency" if question == 0 else "target risk") + (
        " long-only" if long_only else " with limits" if problem is not None else "")
    if fields[0] != "solved":
        return "problem %d (%s, N = %d) refused: %s" % (index, kind, n, " ".join(fields)), None
    ours = np.array([float(v) for v in fields[1:n + 1]])
    ret, risk = float(fields[n + 1]), float(fields[n + 2])
    if question == 0:
        peer = (peer_limited_tangency(problem, x) if problem is not None else
                peer_tangency(n, mu, sigma, x, long_only))
    else:
        at_top = long_only and abs(ret - float(mu.max())) <= 1e-15
        if problem is not None:
            # The highest return within the limits, as cvxopt's linear program finds it.
            top = limited.extreme_return(problem, 1)
            at_top = isinstance(top, float) and abs(ret - top) <= 1e-9
        if not at_top and abs(risk - x) > RISK_TOLERANCE * x:
            return "problem %d (%s, N = %d): risk %.17g, asked %.17g" % (
                index, kind, n, risk, x), None
        peer = (limited.solve_qp(problem, ret) if problem is not None else
                peer_at_return(n, mu, sigma, ret, long_only))
    if peer is None:
        return None, None
    difference = float(np.max(np.abs(ours - peer)))
    if difference > TOLERANCE:
        return "problem %d (%s, N = %d): weights differ by %.3g" % (
            index, kind, n, difference), difference
    return None, difference


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rng = np.random.default_rng(20261217)
    asked = questions(rng)
    asked += limited_questions(np.random.default_rng(20261218))
    run = subprocess.run([sys.argv[1]], input="".join(problem_text(*a) for a in asked),
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        print("tool failed:", run.returncode, run.stderr, file=sys.stderr)
        return 1
    lines = run.stdout.splitlines()
    if len(lines) != len(asked):
        print("tool answered %d of %d problems" % (len(lines), len(asked)), file=sys.stderr)
        return 1
    failures = []
    converged = 0
    worst = 0.0
    for index, (a, line) in enumerate(zip(asked, lines)):
        failure, difference = check(index, a, line.split())
        if failure:
            failures.append(failure)
        if difference is not None:
            converged += 1
            worst = max(worst, difference)
    print("cvxopt converged on %d of %d problems; largest weight difference %.3g" %
          (converged, len(asked), worst))
    if converged < MIN_CONVERGED * len(asked):
        failures.append("cvxopt converged on too few problems")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
