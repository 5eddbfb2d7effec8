#!/usr/bin/env python3
"""kelvora-estimate on the daily closing prices of four European stock indices (1991-1998)
against an independent computation with numpy: means and sample covariances of simple and
log returns, and the Ledoit-Wolf shrinkage toward constant correlation transcribed from the
paper's formulas ("Honey, I shrunk the sample covariance matrix", 2004).

usage: eu_stock_markets_reference.py KELVORA_ESTIMATE CSV
Prints "estimate reference OK" and exits 0 when every number agrees to 1e-12 relative."""
import csv
import subprocess
import sys

import numpy as np

TOLERANCE = 1e-12
PERIODS = 252


def read_prices(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return np.array([[float(v) for v in row[1:]] for row in rows[1:]])


def run_estimate(binary, path, *options):
    out = subprocess.run([binary, *options, path], check=True, capture_output=True, text=True,
                         env={"LC_ALL": "C"}).stdout
    intensity = None
    numbers = []
    for line in out.splitlines():
        if line.startswith("#"):
            if "интенсивность сжатия:" in line:
                intensity = float(line.split(":")[-1])
            continue
        if line.startswith("price "):
            # The last prices, after the problem: not part of the estimate.
            continue
        # Without --target the target line is "-", left to the solver.
        numbers.extend(float(field) if field != "-" else float("nan") for field in line.split())
    n = int(numbers[0])
    mean = np.array(numbers[2:2 + n])
    cov = np.array(numbers[2 + n:2 + n + n * n]).reshape(n, n)
    return mean, cov, intensity


def paper_shrinkage(y):
    """The paper's estimator, term by term: returns the intensity and the shrunk matrix with
    the sample covariance of divisor T."""
    t, n = y.shape
    d = y - y.mean(axis=0)
    s = d.T @ d / t
    var = np.diag(s)
    sd = np.sqrt(var)
    r = s / np.outer(sd, sd)
    rbar = (r.sum() - n) / (n * (n - 1))
    f = rbar * np.outer(sd, sd)
    np.fill_diagonal(f, var)
    # pi_ij = 1/T sum_t ((y_it - m_i)(y_jt - m_j) - s_ij)^2
    pi_mat = np.zeros((n, n))
    for i in range(n):
        for j in range(n):
            pi_mat[i, j] = np.mean((d[:, i] * d[:, j] - s[i, j]) ** 2)
    pi = pi_mat.sum()
    # theta_ii,ij = 1/T sum_t ((y_it - m_i)^2 - s_ii)((y_it - m_i)(y_jt - m_j) - s_ij)
    def theta(i, j):
        return np.mean((d[:, i] ** 2 - s[i, i]) * (d[:, i] * d[:, j] - s[i, j]))
    rho = np.trace(pi_mat)
    for i in range(n):
        for j in range(n):
            if i != j:
                rho += rbar / 2 * (np.sqrt(s[j, j] / s[i, i]) * theta(i, j)
                                   + np.sqrt(s[i, i] / s[j, j]) * theta(j, i))
    gamma = ((f - s) ** 2).sum()
    kappa = (pi - rho) / gamma
    delta = max(0.0, min(kappa / t, 1.0))
    return delta, delta * f + (1 - delta) * s


def check(name, actual, expected, failures):
    error = np.max(np.abs(actual - expected) / np.abs(expected))
    print(f"{name}: largest relative difference {error:.3g}")
    if not error <= TOLERANCE:
        failures.append(name)


def main():
    binary, path = sys.argv[1], sys.argv[2]
    prices = read_prices(path)
    assert prices.shape == (1860, 4), prices.shape
    simple = prices[1:] / prices[:-1] - 1
    log = np.log(prices[1:] / prices[:-1])
    failures = []
    for name, returns, options in (("simple", simple, ()), ("log", log, ("--log",))):
        mean, cov, _ = run_estimate(binary, path, *options)
        check(f"{name} mean", mean, returns.mean(axis=0) * PERIODS, failures)
        check(f"{name} covariance", cov, np.cov(returns, rowvar=False, ddof=1) * PERIODS,
              failures)
    mean, cov, intensity = run_estimate(binary, path, "--shrink")
    delta, shrunk = paper_shrinkage(simple)
    t = simple.shape[0]
    print(f"shrinkage intensity {intensity!r}, paper {delta!r}")
    check("shrinkage intensity", np.array([intensity]), np.array([delta]), failures)
    check("shrunk covariance", cov, shrunk * t / (t - 1) * PERIODS, failures)
    if failures:
        print("FAILED:", ", ".join(failures))
        return 1
    print("estimate reference OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
