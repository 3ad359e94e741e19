#!/usr/bin/env bash
# Stands in for a test that cannot run on this machine: skipped (exit status 77, the tests'
# SKIP_RETURN_CODE) where a developer runs the tests, failed under CI (JOBLIST_CI set, as
# .ci/run sets it), where every test must run.
#   cannot_run.sh REASON
if [ -n "${JOBLIST_CI:-}" ]; then
    echo "cannot run under CI: $1"
    exit 1
fi
echo "skipped: $1"
exit 77
