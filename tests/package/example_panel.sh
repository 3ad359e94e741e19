# shellcheck shell=bash
# Sourced by the package checks: example_run SOURCE_DIR RUN_DIR makes RUN_DIR a run of the example
# panel (panel/, drive/, jobs/) whose TempDir is its tmp/ folder.
example_run() {
    local source=$1 run=$2
    mkdir -p "$run/panel" "$run/tmp"
    cp -r "$source/examples/drive" "$source/examples/jobs" "$run/"
    cp "$source"/examples/panel/* "$run/panel/"
    sed -i 's/^TempDir=.*/TempDir=tmp/' "$run/panel/tav.ini"
}
