#!/usr/bin/env bash
# The first thing a newcomer runs: scripts/demo, here with the executable of this build, must move
# every example to both systems and show the metadata arriving.
set -euo pipefail
out=$(AIRFOLDEX_CLI="$1" AIRFOLDEX_DEMO_OUT="$2" "$(dirname "$0")/../../scripts/demo" --no-build 2>&1)
expect() {
  if ! grep -qF -- "$1" <<<"$out"; then
    echo "demo output lacks: $1"
    echo "$out"
    exit 1
  fi
}
[[ $(grep -c "Job Completed! Files Passed: 5 Failures: 0" <<<"$out") == 2 ]] || {
  echo "$out"
  exit 1
}
expect "SUCCESS,MUS1001.wav,MUS1001.wav,MUS1001,Morning Light,The Harbour Lights,"
expect "IART  The Harbour Lights"
expect "   <Title>Morning Light</Title>"
echo "demo ok"
