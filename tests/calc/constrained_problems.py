"""Generated mean-variance problems with weight limits, and cvxopt's answers to them.

Shared by the checks against cvxopt: per-security bounds (some absent, some a limited short) and
up to four groups (overlapping or not) whose limits a random portfolio within the bounds meets.
A problem is (n, mu, sigma, lower, upper, groups); an absent limit is None.
"""

import numpy as np
from cvxopt import matrix, solvers


def generate(rng):
    n = int(rng.integers(2, 31))
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    e = 0.04 * 10.0 ** (-rng.uniform(0.0, 2.5) * rng.uniform(0.0, 1.0, n))
    sigma = (q * e) @ q.T
    sigma = (sigma + sigma.T) / 2
    mu = rng.uniform(0.01, 0.2, n)
    # A portfolio the limits will let through: a limited short here and there.
    point = rng.dirichlet(np.ones(n)) * 1.4 - 0.4 / n
    lower = [None] * n
    upper = [None] * n
    for i in range(n):
        pick = rng.uniform()
        if pick < 0.45:
            lower[i] = 0.0 if point[i] >= 0 else -0.2
        elif pick < 0.7:
            lower[i] = round(min(point[i], 0.0) - rng.uniform(0.0, 0.1), 3)
        if rng.uniform() < 0.6:
            upper[i] = round(max(point[i], 0.0) + rng.uniform(0.0, 0.3), 3)
        if lower[i] is not None and lower[i] > point[i]:
            lower[i] = float(np.floor(point[i] * 1000) / 1000)
    groups = []
    for _ in range(int(rng.integers(0, 5))):
        size = int(rng.integers(1, n + 1))
        members = sorted(rng.choice(n, size=size, replace=False).tolist())
        total = float(point[members].sum())
        low = round(total - rng.uniform(0.0, 0.15), 3) if rng.uniform() < 0.6 else None
        high = round(total + rng.uniform(0.0, 0.15), 3) if rng.uniform() < 0.6 else None
        if low is None and high is None:
            high = round(total + 0.05, 3)
        groups.append((low, high, members))
    return n, mu, sigma, lower, upper, groups


def limit_text(x):
    return "-" if x is None else repr(float(x))


def inequalities(problem):
    """G w <= h for the bounds and the groups."""
    n, _, _, lower, upper, groups = problem
    rows, rhs = [], []
    for i in range(n):
        if lower[i] is not None:
            rows.append(-np.eye(n)[i])
            rhs.append(-lower[i])
        if upper[i] is not None:
            rows.append(np.eye(n)[i])
            rhs.append(upper[i])
    for low, high, members in groups:
        indicator = np.zeros(n)
        indicator[members] = 1.0
        if low is not None:
            rows.append(-indicator)
            rhs.append(-low)
        if high is not None:
            rows.append(indicator)
            rhs.append(high)
    return np.array(rows), np.array(rhs)


def options():
    solvers.options.update(
        {"show_progress": False, "abstol": 1e-14, "reltol": 1e-14, "feastol": 1e-14,
         "maxiters": 200})


def extreme_return(problem, sign):
    """max (sign 1) or min (sign -1) mu'w, None when unbounded."""
    n, mu = problem[0], problem[1]
    g, h = inequalities(problem)
    if not len(h):
        return None
    solvers.options.update({"show_progress": False, "abstol": 1e-12, "reltol": 1e-12,
                            "feastol": 1e-12, "maxiters": 200})
    try:
        result = solvers.lp(matrix(-sign * mu), matrix(g), matrix(h), matrix(np.ones((1, n))),
                            matrix(np.ones(1)))
    except (ArithmeticError, ValueError):
        return "failed"
    if result["status"] == "dual infeasible":
        return None
    if result["status"] != "optimal":
        return "failed"
    return float(mu @ np.array(result["x"]).ravel())


def solve_qp(problem, target):
    n, mu, sigma = problem[0], problem[1], problem[2]
    g, h = inequalities(problem)
    options()
    try:
        result = solvers.qp(matrix(2.0 * sigma), matrix(np.zeros(n)),
                            matrix(g) if len(h) else None, matrix(h) if len(h) else None,
                            matrix(np.vstack([np.ones(n), mu])), matrix(np.array([1.0, target])))
    except (ArithmeticError, ValueError):
        return None
    if result["status"] != "optimal":
        return None
    return np.array(result["x"]).ravel()


def limit_words(problem):
    """The limits as the tools read them: lower(1..N) upper(1..N) G, then each group."""
    n, _, _, lower, upper, groups = problem
    words = [limit_text(x) for x in lower] + [limit_text(x) for x in upper]
    words.append(str(len(groups)))
    for low, high, members in groups:
        words += [limit_text(low), limit_text(high), str(len(members))]
        words += [str(m + 1) for m in members]
    return words
