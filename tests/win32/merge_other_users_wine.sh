#!/usr/bin/env bash
# The merge under Wine beside files of another user: merge_hold_test.exe writes them, this script
# gives them to another Unix user (Wine shows such a file with another owner), then the test
# program merges and checks. Needs root for chown; exit status 77 (skipped) otherwise.
set -euo pipefail
test_program=$1 dll=$2 folder=$3
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: needs root to give files to another user (chown)"
    exit 77
fi
rm -rf "$folder"
mkdir -p "$folder"
wine "$test_program" --other-users-prepare "$dll" "$folder"
chown 4242:4242 "$folder/journal/TMP~SPF" "$folder/temporary/TMP.SPF"
wine "$test_program" --other-users-check "$dll" "$folder"
