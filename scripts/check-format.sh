#!/usr/bin/env bash
# Every C++ file of the repository formatted as .clang-format says (`make format` fixes it).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "check-format: файлы выше не отформатированы: make format" >&2
  exit 1
fi
echo "check-format: всё отформатировано"
