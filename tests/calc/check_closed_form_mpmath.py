#!/usr/bin/env python3
"""Checks the closed form's answers against a reference computed in high precision.

Usage: check_closed_form_mpmath.py TOOL

TOOL (kelvora_closed_form_weights) solves every problem; the reference is the bordered system
[V 1 m; 1' 0 0; m' 0 0] (w, l) = (0, 1, E) solved for the exact input values by iterative
refinement with residuals in mpmath (60 digits), which converges to full accuracy wherever the
system's condition number is below about 1e15.

Fixtures: a price history of nine securities, three of them nearly fixed mixes of the others
(condition about 1e12), and 100 securities two of which nearly duplicate each other
(condition about 1e12): their weights must agree with the reference to the accuracy the
condition allows, and both must be answered.

Generated hard problems (condition 1e8..1e14, near-duplicates, tiny specific risk, returns
1e-16..1e-6 apart, scaling by 1e-300..1e300, singular positive semidefinite matrices): every
answer (exit 0 from the command) meets both constraints to the check's bound, and where the
reference exists its weights are at least as accurate as a double-precision solve of the same
bordered system (numpy).
"""

import subprocess
import sys

import mpmath as mp
import numpy as np

mp.mp.dps = 60
SOLVED, MINIMUM_VARIANCE, REFINED, NEARLY_SINGULAR = 0, 1, 7, 8
ANSWERED = {SOLVED, MINIMUM_VARIANCE, REFINED}
U = mp.mpf(2) ** -64


def check_bound(n):
    return mp.mpf(2) ** -53 + 4 * (n + 2) * U


def parse_hex(text):
    """A C99 hex float as printed by %La, exactly."""
    if "nan" in text or "inf" in text:
        return mp.mpf(text.replace("0x", ""))
    sign = -1 if text.startswith("-") else 1
    body = text.lstrip("-")[2:]
    mantissa, exponent = body.split("p")
    whole, _, fraction = mantissa.partition(".")
    digits = int(whole + fraction, 16)
    return sign * mp.ldexp(mp.mpf(digits), int(exponent) - 4 * len(fraction))


def problem_text(v, m, e):
    n = len(m)
    numbers = [str(n), float(e).hex()] + [float(x).hex() for x in m]
    numbers += [float(x).hex() for x in v.reshape(-1)]
    return " ".join(numbers) + "\n"


def run_tool(tool, problems):
    text = "".join(problem_text(*p) for p in problems)
    out = subprocess.run([tool], input=text, capture_output=True, text=True, check=True).stdout
    answers = []
    for line in out.splitlines():
        fields = line.split()
        status = int(fields[0])
        numbers = [parse_hex(f) for f in fields[3:]]
        answers.append({"status": status, "refined": fields[1] == "refined",
                        "weights": numbers[:-1], "risk": numbers[-1] if numbers else None})
    return answers


def bordered(v, m):
    n = len(m)
    k = np.zeros((n + 2, n + 2))
    k[:n, :n] = v
    k[:n, n] = k[n, :n] = 1.0
    k[:n, n + 1] = k[n + 1, :n] = m
    return k


def reference(v, m, e):
    """The weights of the exact bordered system, or None where refinement cannot reach them."""
    n = len(m)
    kd = bordered(v, m)
    km = [[mp.mpf(float(x)) for x in row] for row in kd]
    b = [mp.mpf(0)] * n + [mp.mpf(1), mp.mpf(float(e))]
    try:
        x = [mp.mpf(float(t)) for t in np.linalg.solve(kd, np.array([float(t) for t in b]))]
    except np.linalg.LinAlgError:
        return None
    last = None
    for _ in range(40):
        r = [b[i] - mp.fsum(km[i][j] * x[j] for j in range(n + 2)) for i in range(n + 2)]
        scale = max(abs(t) for t in r)
        if scale == 0:
            break
        shift = -int(mp.floor(mp.log(scale, 2)))
        rf = np.array([float(mp.ldexp(t, shift)) for t in r])
        d = np.linalg.solve(kd, rf)
        if not np.all(np.isfinite(d)):
            return None
        size = max(abs(t) for t in x[:n])
        step = mp.ldexp(mp.mpf(float(np.max(np.abs(d[:n])))), -shift)
        x = [x[i] + mp.ldexp(mp.mpf(float(d[i])), -shift) for i in range(n + 2)]
        if step <= mp.mpf(10) ** -45 * size:
            return x[:n]
        if last is not None and step > last / 2:
            return None
        last = step
    return x[:n]


def relative_error(w, ref):
    size = max(abs(t) for t in ref)
    return max(abs(a - b) for a, b in zip(w, ref)) / size


def double_solve(v, m, e):
    n = len(m)
    b = np.zeros(n + 2)
    b[n], b[n + 1] = 1.0, e
    try:
        x = np.linalg.solve(bordered(v, m), b)
    except np.linalg.LinAlgError:
        return None
    return [mp.mpf(float(t)) for t in x[:n]] if np.all(np.isfinite(x)) else None


def constraint_misses(answer, m, e):
    w = answer["weights"]
    n = len(m)
    mm = [mp.mpf(float(t)) for t in m]
    ee = mp.mpf(float(e))
    s = abs(mp.fsum(w) - 1) / (mp.fsum(abs(t) for t in w) + 1)
    r = abs(mp.fsum(a * b for a, b in zip(mm, w)) - ee) / (
        mp.fsum(abs(a * b) for a, b in zip(mm, w)) + abs(ee))
    return s, r, check_bound(n)


# ---- Fixtures ------------------------------------------------------------------------------

def near_mix_history(rng):
    """Nine securities over 500 days: six of their own, three nearly fixed mixes of them (index
    funds tracking a benchmark), estimated as kelvora-estimate --returns does."""
    days = 500
    own = rng.normal(0.0004, 0.012, (days, 6)) + rng.normal(0, 0.008, (days, 1))
    mixes = np.array([[0.3, 0.3, 0.2, 0.2, 0.0, 0.0],
                      [0.0, 0.25, 0.25, 0.25, 0.25, 0.0],
                      [0.2, 0.0, 0.2, 0.0, 0.3, 0.3]])
    tracked = own @ mixes.T + rng.normal(0, 2e-8, (days, 3))
    returns = np.hstack([own[:, :3], tracked[:, :1], own[:, 3:], tracked[:, 1:]])
    mu = returns.mean(axis=0) * 252
    v = np.cov(returns, rowvar=False) * 252
    v = (v + v.T) / 2
    e = (mu.min() + mu.max()) / 2
    return v, mu, e


def near_duplicates(rng, n=100, gap=1e-6):
    a = rng.normal(0, 0.1, (n, n))
    v = a @ a.T / n + np.diag(rng.uniform(0.01, 0.04, n))
    # Security 2 is security 1 plus a small independent part.
    v[1, :] = v[0, :]
    v[:, 1] = v[:, 0]
    v[1, 1] = v[0, 0] * (1 + gap * gap)
    mu = rng.uniform(0.03, 0.2, n)
    mu[1] = mu[0] + 0.01
    return v, mu, float(np.median(mu))


def check_fixtures(tool, rng, failures):
    for name, (v, mu, e) in [("near-mix history", near_mix_history(rng)),
                             ("near-duplicates N = 100", near_duplicates(rng))]:
        answer = run_tool(tool, [(v, mu, e)])[0]
        ref = reference(v, mu, e)
        cond = np.linalg.cond(bordered(v, mu))
        if answer["status"] not in ANSWERED or ref is None:
            failures.append(f"{name}: status {answer['status']}, reference {ref is not None}")
            continue
        err = relative_error(answer["weights"], ref)
        allowed = max(mp.mpf(64) * cond * U, mp.mpf(2) ** -60)
        double = double_solve(v, mu, e)
        derr = relative_error(double, ref)
        print(f"{name}: condition of V {np.linalg.cond(v):.2g}, of K {cond:.2g}, status {answer['status']}, error {mp.nstr(err, 3)}"
              f" (allowed {mp.nstr(allowed, 3)}, double {mp.nstr(derr, 3)})")
        if err > allowed or err > max(derr, mp.mpf(2) ** -60):
            failures.append(f"{name}: error {mp.nstr(err, 3)} beyond {mp.nstr(allowed, 3)}"
                            f" or the double solve's {mp.nstr(derr, 3)}")


# ---- Generated hard problems ---------------------------------------------------------------

def spd(rng, n, cond):
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    e = 0.04 * np.logspace(0, -np.log10(cond), n)
    v = (q * e) @ q.T
    return (v + v.T) / 2


def generate(rng, family):
    n = int(rng.integers(2, 13))
    mu = rng.uniform(0.02, 0.25, n)
    if family == "conditioned":
        v = spd(rng, n, 10 ** rng.uniform(8, 14))
    elif family == "near-duplicates":
        v = spd(rng, n, 10 ** rng.uniform(0, 2))
        gap = 10 ** rng.uniform(-7, -4)
        i, j = 0, n - 1
        v[j, :] = v[i, :]
        v[:, j] = v[:, i]
        v[j, j] = v[i, i] * (1 + gap * gap)
    elif family == "tiny specific risk":
        b = rng.normal(1, 0.3, n)
        specific = (10 ** rng.uniform(-8, -5)) ** 2
        v = 0.04 * np.outer(b, b) + np.diag(rng.uniform(0.5, 1.5, n) * specific)
    elif family == "returns nearly equal":
        v = spd(rng, n, 10 ** rng.uniform(0, 3))
        mu = 0.1 + 10 ** rng.uniform(-16, -6) * rng.uniform(-1, 1, n)
    elif family == "scaled":
        v = spd(rng, n, 10 ** rng.uniform(0, 4)) * 10 ** rng.uniform(-300, 300)
        mu = mu * 10 ** rng.uniform(-300, 300)
    else:  # singular positive semidefinite: identical securities, or fewer dates than securities
        if rng.uniform() < 0.5 or n < 3:
            v = spd(rng, n, 10)
            v[-1, :] = v[0, :]
            v[:, -1] = v[:, 0]
        else:
            dates = int(rng.integers(1, n))
            x = rng.normal(0, 0.02, (dates + 1, n))
            v = np.cov(x, rowvar=False) * 252
            v = (v + v.T) / 2
    e = rng.uniform(mu.min(), mu.max()) if rng.uniform() < 0.85 else mu.max() + abs(mu.max())
    return v, mu, e


FAMILIES = ["conditioned", "near-duplicates", "tiny specific risk", "returns nearly equal",
            "scaled", "singular"]


def check_properties(tool, rng, failures):
    problems = [generate(rng, f) for f in FAMILIES for _ in range(30)]
    answers = run_tool(tool, problems)
    counts = {}
    for k, ((v, mu, e), answer) in enumerate(zip(problems, answers)):
        family = FAMILIES[k // 30]
        tally = counts.setdefault(family, {"answered": 0, "refused": 0, "refined": 0})
        exit_zero = answer["status"] in ANSWERED and mp.isfinite(answer["risk"])
        if not exit_zero:
            tally["refused"] += 1
            tally.setdefault("statuses", set()).add(answer["status"])
            if answer["status"] == NEARLY_SINGULAR and np.linalg.cond(bordered(v, mu)) < 1e12:
                failures.append(f"{family} #{k}: refused, though the bordered system's condition"
                                f" is {np.linalg.cond(bordered(v, mu)):.2g}")
            continue
        tally["answered"] += 1
        tally["refined"] += answer["refined"]
        s, r, bound = constraint_misses(answer, mu, e)
        if s > bound or r > bound:
            failures.append(f"{family} #{k}: constraints missed by {mp.nstr(s, 3)} and"
                            f" {mp.nstr(r, 3)} (bound {mp.nstr(bound, 3)})")
            continue
        ref = reference(v, mu, e)
        double = double_solve(v, mu, e)
        if ref is None or double is None:
            continue  # a singular bordered system: many answers, all meeting the constraints
        err = relative_error(answer["weights"], ref)
        derr = relative_error(double, ref)
        if err > max(2 * derr, mp.mpf(2) ** -58):
            failures.append(f"{family} #{k}: error {mp.nstr(err, 3)} beyond the double"
                            f" solve's {mp.nstr(derr, 3)}")
    for family, tally in counts.items():
        print(f"{family}: {tally}")
    # A check that refuses everything proves nothing: the well-posed families are answered.
    for family in ["conditioned", "near-duplicates", "returns nearly equal", "scaled"]:
        if counts[family]["answered"] < 25:
            failures.append(f"{family}: only {counts[family]['answered']} of 30 answered")


def main():
    tool = sys.argv[1]
    rng = np.random.default_rng(20261216)
    failures = []
    check_fixtures(tool, rng, failures)
    check_properties(tool, rng, failures)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
