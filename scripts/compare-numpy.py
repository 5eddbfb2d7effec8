#!/usr/bin/python3
"""Kelvora beside numpy on the same problems, in the same run: CPU seconds and their ratios.

Usage: scripts/compare-numpy.py [BUILD]   (BUILD defaults to build; its cli/ holds the commands)

- Solve: a sample covariance of N securities (N + 60 returns with a common factor), returns
  0.02..0.2, target 0.11, written as a problem file. kelvora-solve --method fast and (up to
  N = 1000) --method design read and solve it; numpy reads the same file (np.loadtxt) and
  solves the bordered system [V 1 m; 1' 0 0; m' 0 0] with np.linalg.solve. Both reading and
  solving are timed for numpy, so that the ratio compares the same work; the solve alone is
  shown too (bench/bench_fast_solve.cpp times kelvora's solve alone).
- History: 2520 daily prices of 100 securities as CSV. kelvora-estimate against
  np.loadtxt + the log returns + np.cov.

CPU time of the commands is their own (the children's rusage); numpy's the process's. The
machine may be shared: read the ratios, not the seconds. The best of three runs counts.
"""

import datetime
import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SOLVE = os.path.join(BUILD, "cli", "kelvora-solve")
ESTIMATE = os.path.join(BUILD, "cli", "kelvora-estimate")
RUNS = 3


def child_cpu(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def own_cpu(work):
    start = time.process_time()
    work()
    return time.process_time() - start


def best(measure):
    return min(measure() for _ in range(RUNS))


def problem(n, path):
    rng = np.random.default_rng(n)
    x = rng.normal(0, 0.01, (n + 60, n)) + rng.normal(0, 0.01, (n + 60, 1))
    v = x.T @ x / (n + 60) * 252
    m = 0.02 + 0.18 * np.arange(n) / n
    with open(path, "w") as f:
        f.write(f"{n}\n0.11\n")
        f.write(" ".join(repr(float(t)) for t in m) + "\n")
        for row in v:
            f.write(" ".join(repr(float(t)) for t in row) + "\n")


def numpy_solve(path):
    rows = np.loadtxt(path, skiprows=2)
    m, v = rows[0], rows[1:]
    n = len(m)
    k = np.zeros((n + 2, n + 2))
    k[:n, :n] = v
    k[:n, n] = k[n, :n] = 1.0
    k[:n, n + 1] = k[n + 1, :n] = m
    b = np.zeros(n + 2)
    b[n], b[n + 1] = 1.0, 0.11
    return k, b


def compare_solve(n, work):
    path = os.path.join(work, f"p{n}.txt")
    problem(n, path)
    fast = best(lambda: child_cpu([SOLVE, "--separator", ".", "--method", "fast", path]))
    design = (best(lambda: child_cpu([SOLVE, "--separator", ".", "--method", "design",
                                      "--threads", "1", path])) if n <= 1000 else None)
    numpy_total = best(lambda: own_cpu(lambda: np.linalg.solve(*numpy_solve(path))))
    k, b = numpy_solve(path)
    numpy_alone = best(lambda: own_cpu(lambda: np.linalg.solve(k, b)))
    line = (f"solve N = {n}: kelvora-solve fast {fast:.3f} s, numpy read + solve "
            f"{numpy_total:.3f} s (solve alone {numpy_alone:.3f} s): ratio {fast / numpy_total:.2f}")
    if design is not None:
        line += f"; design {design:.3f} s, {design / fast:.1f}x the fast path"
    print(line)


def history(path):
    rng = np.random.default_rng(2520)
    r = rng.normal(0.0003, 0.015, (2520, 100)) + rng.normal(0, 0.01, (2520, 1))
    prices = 100 * np.exp(np.cumsum(r, axis=0))
    day, days = datetime.date(2015, 1, 1), []
    while len(days) < 2520:
        if day.weekday() < 5:
            days.append(day)
        day += datetime.timedelta(days=1)
    with open(path, "w") as f:
        f.write("Date," + ",".join(f"S{i}" for i in range(100)) + "\n")
        for t in range(2520):
            f.write(days[t].isoformat() + "," + ",".join(f"{p:.4f}" for p in prices[t]) + "\n")


def numpy_estimate(path):
    prices = np.loadtxt(path, delimiter=",", skiprows=1, usecols=range(1, 101))
    returns = prices[1:] / prices[:-1] - 1
    return returns.mean(axis=0) * 252, np.cov(returns, rowvar=False) * 252


def compare_history(work):
    path = os.path.join(work, "history.csv")
    history(path)
    kelvora = best(lambda: child_cpu([ESTIMATE, path]))
    numpy = best(lambda: own_cpu(lambda: numpy_estimate(path)))
    print(f"history 2520 x 100: kelvora-estimate {kelvora:.3f} s, numpy loadtxt + cov "
          f"{numpy:.3f} s: ratio {kelvora / numpy:.2f}")


def main():
    with tempfile.TemporaryDirectory() as work:
        compare_history(work)
        for n in (400, 1000, 2000):
            compare_solve(n, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
