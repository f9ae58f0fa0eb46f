# Sourced by the benchmarks that time whole lurvika-render processes, after
# `cd` to the source tree, with their arguments: [BUILD_DIR] [RUNS]
# [OTHER_RENDER...]. Sets `build`, `runs`, `renders` (this build's preview,
# then the others, to be run interleaved), `probe`, a scratch folder `work`
# removed on exit, and `drive PATH`, a path in drive form.
build=${1:-build}
runs=${2:-5}
shift $(($# > 2 ? 2 : $#))
renders=("$build/tools/render/lurvika-render" "$@")
probe=$build/bench/bench_process_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drive() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
