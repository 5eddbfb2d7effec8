#!/bin/sh
# kelvora-backtest on the daily prices of four European indices: every rule at a 10% target,
# a year's window, monthly decisions, 10 basis points of costs; the statistics in words, the
# value series as TSV, and everything as JSON.
#   backtest-eu-stock-markets.sh [KELVORA_BACKTEST]
set -e
backtest="${1:-kelvora-backtest}"
here="$(dirname "$0")"
"$backtest" --target 0.1 --cost 10 "$here/eu-stock-markets.csv"
"$backtest" --target 0.1 --cost 10 --output tsv "$here/eu-stock-markets.csv" >eu-backtest.tsv
"$backtest" --target 0.1 --cost 10 --output json "$here/eu-stock-markets.csv" >eu-backtest.json
