#!/usr/bin/env python3
"""Checks the factorisation in double precision with refinement against the elimination and
against a reference computed in high precision.

Usage: check_fast_closed_form_mpmath.py TOOL

TOOL (kelvora_closed_form_weights) solves every problem twice: by the elimination, and with
`fast` by the factorisation (the elimination where that does not serve). The problems are the
generated hard families of check_closed_form_mpmath.py (condition up to 1e14, near-duplicates,
tiny specific risk, returns nearly equal, scaling by 1e-300..1e300, singular matrices) and
larger ones of 150 securities, well and ill conditioned. Every problem the elimination answers
is answered; every answer meets both constraints to the check's bound; where the reference
exists, the weights and the risk are at least as accurate as the elimination's; and a
positive definite V of condition below 1e8 is answered by the factorisation itself (above
about 1e9 it gives way to the elimination, whose accuracy a double factor cannot promise).
"""

import subprocess
import sys

import mpmath as mp
import numpy as np

from check_closed_form_mpmath import (ANSWERED, FAMILIES, bordered, constraint_misses, generate,
                                      near_duplicates, parse_hex, problem_text, reference,
                                      relative_error, spd)

# An error this small is the rounding of the answer's own digits, whichever way it falls.
FLOOR = mp.mpf(2) ** -60


def run(tool, problems, fast):
    text = "".join(problem_text(*p) for p in problems)
    command = [tool, "fast"] if fast else [tool]
    out = subprocess.run(command, input=text, capture_output=True, text=True, check=True).stdout
    answers = []
    for line in out.splitlines():
        fields = line.split()
        numbers = [parse_hex(f) for f in fields[3:]]
        answers.append({"status": int(fields[0]), "method": fields[1],
                        "weights": numbers[:-1], "risk": numbers[-1] if numbers else None})
    return answers


def answered(answer):
    return answer["status"] in ANSWERED and mp.isfinite(answer["risk"])


def reference_risk(v, w):
    n = len(w)
    vm = [[mp.mpf(float(x)) for x in row] for row in v]
    q = mp.fsum(w[i] * mp.fsum(vm[i][j] * w[j] for j in range(n)) for i in range(n))
    return mp.sqrt(q) if q > 0 else mp.mpf(0)


def large_problems(rng):
    """150 securities: a sample covariance, and spectra of condition 1e6, 1e10 and 1e14."""
    n = 150
    x = rng.normal(0, 0.01, (n + 60, n))
    problems = [np.cov(x, rowvar=False) * 252]
    problems += [spd(rng, n, c) for c in (1e6, 1e10, 1e14)]
    out = []
    for v in problems:
        mu = rng.uniform(0.02, 0.2, n)
        out.append(((v + v.T) / 2, mu, float(np.median(mu))))
    out.append(near_duplicates(rng, n=150))
    return out


def check(tool, problems, labels, failures):
    design = run(tool, problems, fast=False)
    fast = run(tool, problems, fast=True)
    tallies = {}
    for (v, mu, e), label, d, f in zip(problems, labels, design, fast):
        tally = tallies.setdefault(label, {"fast": 0, "elimination": 0, "refused": 0})
        if not answered(d):
            tally["refused"] += 1
            if f["method"] == "fast" and answered(f):
                # The elimination refuses only a system too close to singular to answer.
                failures.append(f"{label}: the factorisation answered what the elimination refused"
                                f" (status {d['status']})")
            continue
        tally["fast" if f["method"] == "fast" else "elimination"] += 1
        if not answered(f):
            failures.append(f"{label}: status {f['status']} ({f['method']}) where the elimination"
                            f" answered")
            continue
        s, r, bound = constraint_misses(f, mu, e)
        if s > bound or r > bound:
            failures.append(f"{label}: constraints missed by {mp.nstr(s, 3)} and {mp.nstr(r, 3)}")
        cond_v = np.linalg.cond(v)
        if f["method"] != "fast" and cond_v < 1e8 and np.all(np.linalg.eigvalsh(v) > 0):
            failures.append(f"{label}: condition {cond_v:.2g}, yet {f['method']}")
        ref = reference(v, mu, e)
        if ref is None:
            continue
        risk = reference_risk(v, ref)
        # A reference whose refinement stopped short (V of order 1e-250 beside a border of
        # ones) is beaten by the answer itself: it is no least-variance portfolio to measure by.
        if reference_risk(v, f["weights"]) < risk * (1 - mp.mpf(10) ** -9):
            continue
        err, derr = relative_error(f["weights"], ref), relative_error(d["weights"], ref)
        # A hundredth of slack: where both answers stand as far from a reference that was
        # itself refined to the rounding of a badly scaled system, its last digits decide.
        if err > max(1.01 * derr, FLOOR):
            failures.append(f"{label}: weights error {mp.nstr(err, 3)} beyond the elimination's"
                            f" {mp.nstr(derr, 3)}")
        if risk > 0:
            rerr = abs(f["risk"] - risk) / risk
            rderr = abs(d["risk"] - risk) / risk
            if rerr > max(rderr, mp.mpf(2) ** -52):
                failures.append(f"{label}: risk error {mp.nstr(rerr, 3)} beyond the"
                                f" elimination's {mp.nstr(rderr, 3)}")
    for label, tally in tallies.items():
        print(f"{label}: {tally}")


def main():
    tool = sys.argv[1]
    rng = np.random.default_rng(20261217)
    failures = []
    small = [(f, generate(rng, f)) for f in FAMILIES for _ in range(30)]
    check(tool, [p for _, p in small], [f for f, _ in small], failures)
    large = large_problems(rng)
    labels = ["N = 150 sample", "N = 150 cond 1e6", "N = 150 cond 1e10", "N = 150 cond 1e14",
              "N = 150 near-duplicates"]
    check(tool, large, labels, failures)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
