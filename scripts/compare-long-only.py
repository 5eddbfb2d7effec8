#!/usr/bin/python3
"""The long-only solver beside cvxopt on the same problems, in the same run, with ratios.

Usage: scripts/compare-long-only.py [BUILD]   (BUILD defaults to build; its cli/ holds
kelvora-solve, its bench/ bench_long_only when the benchmarks are built)

Problems: a factor model as real covariances tend to be, Sigma = B B' + D (5 factors,
loadings 0.1 N(0, 1), specific variances 0.01 .. 0.05), returns 0.02 .. 0.17, as
bench/bench_long_only.cpp makes them (its own random numbers, the same shape).

- One target at N = 100, a quarter, half and three quarters of the way up the returns:
  cvxopt's QP solver called in-process on ready matrices (its best of five) against
  bench_long_only's BM_LongOnlyOneTarget (in-process too, wall-clock), and against the whole
  command `kelvora-solve --long-only` (its CPU: start, reading the file, solving, writing).
- The whole frontier, both branches, at N = 2000: `kelvora-solve --frontier`, wall
  and CPU, and bench_long_only's BM_LongOnlyFrontier/2000. cvxopt has no frontier; one of its
  solves at N = 2000 is shown for scale.

Read the ratios, not the seconds: the machine may be shared. Needs python3-cvxopt.
"""

import json
import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np
from cvxopt import matrix, solvers

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SOLVE = os.path.join(BUILD, "cli", "kelvora-solve")
BENCH = os.path.join(BUILD, "bench", "bench_long_only")
RUNS = 5
solvers.options["show_progress"] = False


def factor_problem(n, seed):
    rng = np.random.default_rng(seed)
    b = 0.1 * rng.standard_normal((n, 5))
    sigma = b @ b.T + np.diag(0.01 + 0.04 * rng.random(n))
    mu = 0.02 + 0.15 * rng.random(n)
    return mu, sigma


def write_problem(path, mu, sigma, target):
    with open(path, "w") as f:
        f.write(f"{len(mu)}\n{target!r}\n")
        f.write(" ".join(repr(float(t)) for t in mu) + "\n")
        for row in sigma:
            f.write(" ".join(repr(float(t)) for t in row) + "\n")


def cvxopt_seconds(mu, sigma, target, runs=RUNS):
    n = len(mu)
    p, q = matrix(2 * sigma), matrix(np.zeros(n))
    g, h = matrix(-np.eye(n)), matrix(np.zeros(n))
    a, b = matrix(np.vstack([np.ones(n), mu])), matrix([1.0, float(target)])
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        solution = solvers.qp(p, q, g, h, a, b)
        seconds = time.perf_counter() - start
        if solution["status"] != "optimal":
            return None
        best = seconds if best is None else min(best, seconds)
    return best


def command_seconds(arguments, runs=3):
    """Best wall and CPU seconds of a command over a few runs."""
    wall, cpu = None, None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        wall = seconds if wall is None else min(wall, seconds)
        cpu = used if cpu is None else min(cpu, used)
    return wall, cpu


def bench_seconds(pattern):
    """Real and CPU seconds of each benchmark matching `pattern`, by name; {} without it."""
    if not os.path.exists(BENCH):
        return {}
    out = subprocess.run([BENCH, f"--benchmark_filter={pattern}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {b["name"]: (b["real_time"] * scale[b["time_unit"]], b["cpu_time"] * scale[b["time_unit"]])
            for b in json.loads(out)["benchmarks"]}


def one_target(work):
    mu, sigma = factor_problem(100, 100)
    bench = bench_seconds("BM_LongOnlyOneTarget")
    for quarter in (1, 2, 3):
        target = mu.min() + (mu.max() - mu.min()) * quarter / 4
        path = os.path.join(work, f"one{quarter}.txt")
        write_problem(path, mu, sigma, target)
        peer = cvxopt_seconds(mu, sigma, target)
        _, command = command_seconds([SOLVE, "--separator", ".", "--long-only", path])
        line = f"one target N = 100 at {quarter}/4: cvxopt in-process {peer * 1e3:.2f} ms"
        name = next((k for k in bench if k.startswith(f"BM_LongOnlyOneTarget/{quarter}")), None)
        if name:
            wall = bench[name][0]
            line += f", kelvora in-process {wall * 1e3:.2f} ms: ratio {wall / peer:.2f}"
        line += f"; whole kelvora-solve --long-only {command * 1e3:.1f} ms CPU"
        print(line)


def frontier(work, n=2000):
    mu, sigma = factor_problem(n, n)
    path = os.path.join(work, f"frontier{n}.txt")
    write_problem(path, mu, sigma, float(np.median(mu)))
    wall, cpu = command_seconds([SOLVE, "--separator", ".", "--frontier", path], 1)
    line = f"frontier N = {n}: kelvora-solve --frontier {wall:.2f} s wall, {cpu:.2f} s CPU"
    bench = bench_seconds(f"BM_LongOnlyFrontier/{n}")
    for name, (real, used) in bench.items():
        line += f"; in-process {real:.2f} s wall, {used:.2f} s CPU"
    peer = cvxopt_seconds(mu, sigma, float(np.median(mu)), runs=1)
    if peer is not None:
        line += f"; one cvxopt solve {peer:.2f} s"
    print(line)


def main():
    with tempfile.TemporaryDirectory() as work:
        one_target(work)
        frontier(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
