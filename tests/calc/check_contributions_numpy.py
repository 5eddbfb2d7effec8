#!/usr/bin/env python3
"""Checks the risk contributions against numpy.

Usage: check_contributions_numpy.py TOOL

Generated portfolios (fixed seed; N = 2 .. 60, covariances with eigenvalues over up to four
decades, weights with short sales or long-only with some exactly zero), all computed with TOOL
(kelvora_contributions) and each with numpy from the very same doubles:
    marginal (V w) / sigma, contribution w (V w) / sigma, share 100 w (V w) / w'V w,
    diversification ratio sum w sigma_i / sigma and effective number 1 / sum w^2 (long-only).
Every number must agree to 1e-12 relative (of the largest of its kind, so that a contribution
that is nearly zero is not held to digits numpy cannot give it); a zero weight contributes
exactly zero.
"""

import subprocess
import sys

import numpy as np

PORTFOLIOS = 300
TOLERANCE = 1e-12


def generate(rng):
    n = int(rng.integers(2, 61))
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    e = 0.04 * 10.0 ** (-rng.uniform(0.0, 4.0) * rng.uniform(0.0, 1.0, n))
    v = (q * e) @ q.T
    v = (v + v.T) / 2
    if rng.uniform() < 0.5:
        w = rng.uniform(0.0, 1.0, n)
        w[rng.uniform(0.0, 1.0, n) < 0.3] = 0.0
        if w.sum() == 0.0:
            w[0] = 1.0
    else:
        w = rng.uniform(-2.0, 2.0, n)
    w = w / w.sum()
    return n, w, v


def text(n, w, v):
    return " ".join([str(n)] + [repr(float(x)) for x in w] + [repr(float(x)) for x in v.ravel()])


def expected(w, v):
    vw = v @ w
    variance = w @ vw
    sigma = np.sqrt(variance)
    long_only = bool((w >= 0).all())
    ratio = (w * np.sqrt(np.diag(v))).sum() / sigma if long_only else np.nan
    effective = 1.0 / (w * w).sum() if long_only else np.nan
    return vw / sigma, w * vw / sigma, 100.0 * w * vw / variance, sigma, ratio, effective


def close(name, ours, theirs, failures, index):
    ours = np.atleast_1d(ours)
    theirs = np.atleast_1d(theirs)
    if np.isnan(theirs).all() and np.isnan(ours).all():
        return
    scale = np.abs(theirs).max()
    worst = np.abs(ours - theirs).max()
    if not worst <= TOLERANCE * scale:
        failures.append(f"portfolio {index}: {name} differs by {worst:.3g} (scale {scale:.3g})")


def main():
    rng = np.random.default_rng(29)
    problems = [generate(rng) for _ in range(PORTFOLIOS)]
    source = "\n".join(text(*p) for p in problems) + "\n"
    run = subprocess.run([sys.argv[1]], input=source, capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    if len(lines) != len(problems):
        print(f"{len(lines)} answers for {len(problems)} portfolios")
        return 1
    failures = []
    for index, ((n, w, v), line) in enumerate(zip(problems, lines)):
        fields = line.split()
        if fields[0] != "solved":
            failures.append(f"portfolio {index}: refused ({line})")
            continue
        values = np.array([float(x) for x in fields[1:]])
        marginal, contribution, share = values[:n], values[n:2 * n], values[2 * n:3 * n]
        risk, ratio, effective = values[3 * n:]
        exp = expected(w, v)
        for name, ours, theirs in zip(
            ("marginal", "contribution", "share", "risk", "ratio", "effective"),
            (marginal, contribution, share, risk, ratio, effective),
            exp,
        ):
            close(name, ours, theirs, failures, index)
        if (contribution[w == 0.0] != 0.0).any():
            failures.append(f"portfolio {index}: a zero weight contributes")
    for failure in failures[:20]:
        print(failure)
    failed = {failure.split(":")[0] for failure in failures}
    print(f"{len(problems) - len(failed)} of {len(problems)} portfolios agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
