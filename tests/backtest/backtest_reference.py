#!/usr/bin/env python3
"""kelvora-backtest against a backtest written here from its definitions with numpy and cvxopt:
on the daily prices of four European indices and on a generated history, every rule's value
series (--output tsv) and statistics (--output json) agree to 1e-9 relative.

usage: backtest_reference.py KELVORA_BACKTEST CSV
Prints "backtest reference OK" and exits 0 when they agree."""
import csv
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from cvxopt import matrix, solvers

TOLERANCE = 1e-9
RULES = ["target", "long-only", "min-variance", "min-variance-long-only", "equal", "max-sharpe"]
solvers.options.update({"show_progress": False, "abstol": 1e-13, "reltol": 1e-13,
                        "feastol": 1e-13, "maxiters": 200})


def read_prices(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return np.array([[float(v) for v in row[1:]] for row in rows[1:]])


def kkt(cov, rows, rhs):
    """Least w'Vw subject to rows w = rhs, by the Lagrange system."""
    n, k = cov.shape[0], rows.shape[0]
    system = np.block([[2 * cov, rows.T], [rows, np.zeros((k, k))]])
    return np.linalg.solve(system, np.concatenate([np.zeros(n), rhs]))[:n]


def long_only(cov, rows, rhs):
    """cvxopt's quadratic programme, then the exact answer on the face it found."""
    n = cov.shape[0]
    answer = solvers.qp(matrix(2 * cov), matrix(np.zeros(n)), matrix(-np.eye(n)),
                        matrix(np.zeros(n)), matrix(rows), matrix(rhs))
    w = np.array(answer["x"]).ravel()
    held = w > 1e-7
    exact = np.zeros(n)
    exact[held] = kkt(cov[np.ix_(held, held)], rows[:, held], rhs)
    return exact


def decide(rule, mu, cov, target, rate):
    """The rule's weights, or None when it holds what it has."""
    n = len(mu)
    ones = np.ones(n)
    if rule == "equal":
        return ones / n
    if rule == "target":
        return kkt(cov, np.vstack([ones, mu]), np.array([1.0, target]))
    if rule == "min-variance":
        x = np.linalg.solve(cov, ones)
        return x / x.sum()
    if rule == "max-sharpe":
        x = np.linalg.solve(cov, mu - rate)
        return x / x.sum() if x.sum() > 0 else None
    if rule == "long-only":
        if not mu.min() <= target <= mu.max():
            return None
        return long_only(cov, np.vstack([ones, mu]), np.array([1.0, target]))
    return long_only(cov, ones.reshape(1, n), np.array([1.0]))


def backtest(returns, rule, window, every, periods, target, rate, cost, expanding):
    t_count, n = returns.shape
    values = [1.0]
    holdings = None
    decisions = list(range(window, t_count, every))
    held = []
    for k, d in enumerate(decisions):
        sample = returns[0 if expanding else d - window:d]
        mu = sample.mean(axis=0) * periods
        cov = np.cov(sample, rowvar=False, ddof=1) * periods
        w = decide(rule, mu, cov, target, rate)
        value = values[-1]
        if w is not None:
            if holdings is not None:
                value -= cost / 1e4 * np.abs(w * value - holdings).sum()
            holdings = w * value
            values[-1] = value
        weights = None if holdings is None else holdings / value
        ex_ante = 0.0 if weights is None else np.sqrt(weights @ cov @ weights)
        last = decisions[k + 1] if k + 1 < len(decisions) else t_count
        gross = []
        for t in range(d, last):
            if holdings is None:
                gross.append(0.0)
            else:
                before = holdings.sum()
                holdings = holdings * (1 + returns[t])
                gross.append(holdings.sum() / before - 1)
            values.append(values[-1] if holdings is None else holdings.sum())
        realised = np.std(gross, ddof=1) * np.sqrt(periods) if len(gross) > 1 else float("nan")
        held.append((w is None, ex_ante, realised))
    return np.array(values), held


def statistics(values, periods, rate):
    g = values[1:] / values[:-1] - 1
    annual = g.mean() * periods
    volatility = g.std(ddof=1) * np.sqrt(periods)
    drawdown = 1 - values / np.maximum.accumulate(values)
    return {"annualReturn": annual, "volatility": volatility, "sharpe": (annual - rate) / volatility,
            "growth": (values[-1] / values[0]) ** (periods / len(g)) - 1,
            "maxDrawdown": drawdown.max()}


def agree(what, ours, theirs):
    ours, theirs = np.asarray(ours, dtype=float), np.asarray(theirs, dtype=float)
    error = np.abs(ours - theirs) / np.maximum(np.abs(theirs), 1e-3)
    if not np.all(error <= TOLERANCE):
        sys.exit(f"{what}: differs by {np.nanmax(error):.3g} relative")


def check(binary, path, window, every, periods, target, rate, cost, expanding):
    options = ["--window", str(window), "--every", str(every), "--periods-per-year", str(periods),
               "--target", repr(target), "--risk-free", repr(rate), "--cost", repr(cost)]
    if expanding:
        options.append("--expanding")
    run = lambda form: subprocess.run([binary, *options, "--output", form, path], check=True,
                                      capture_output=True, text=True, env={"LC_ALL": "C"}).stdout
    lines = run("tsv").splitlines()
    assert lines[0].split("\t")[1:] == RULES, lines[0]
    series = np.array([[float(v) for v in line.split("\t")[1:]] for line in lines[1:]])
    report = {entry["rule"]: entry for entry in json.loads(run("json"))["rules"]}
    prices = read_prices(path)
    returns = prices[1:] / prices[:-1] - 1
    for column, rule in enumerate(RULES):
        where = f"{os.path.basename(path)} {rule}"
        values, held = backtest(returns, rule, window, every, periods, target, rate, cost, expanding)
        agree(where + " values", series[:, column], values)
        entry = report[rule]
        for name, value in statistics(values, periods, rate).items():
            agree(f"{where} {name}", entry[name], value)
        periods_out = entry["periods"]
        assert [p["status"] != "solved" for p in periods_out] == [h[0] for h in held], where
        agree(where + " ex-ante risk", [p["exAnteRisk"] for p in periods_out], [h[1] for h in held])
        agree(where + " realised risk", [p["realisedRisk"] for p in periods_out],
              [h[2] for h in held])


def generated_history(path):
    rng = np.random.default_rng(11)
    n, t = 6, 500
    loadings = rng.uniform(0.5, 1.5, n)
    market = rng.normal(0.0004, 0.01, t)
    returns = market[:, None] * loadings + rng.normal(0.0002, 0.012, (t, n))
    prices = 100 * np.cumprod(1 + returns, axis=0)
    with open(path, "w") as f:
        f.write(",".join(["Date"] + [f"S{k + 1}" for k in range(n)]) + "\n")
        for day, row in enumerate(prices):
            date = np.datetime64("2020-01-01") + day
            f.write(f"{date}," + ",".join(repr(v) for v in row) + "\n")


def main():
    binary, eu = sys.argv[1], sys.argv[2]
    check(binary, eu, 252, 21, 252, 0.12, 0.03, 10.0, False)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "generated.csv")
        generated_history(path)
        check(binary, path, 60, 15, 252, 0.15, 0.02, 25.0, True)
    print("backtest reference OK")


main()
