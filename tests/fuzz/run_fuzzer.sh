# Runs one fuzz target for a while on a working corpus that grows from the
# seeds kept here; a crash, a leak, a sanitizer's finding or an input that
# takes ten seconds fails, and the input is kept in WORK/findings.
#
#   bash run_fuzzer.sh FUZZER SECONDS SEEDS WORK    (FUZZ_SECONDS overrides SECONDS)
set -eu
fuzzer=$1
seconds=${FUZZ_SECONDS:-$2}
seeds=$3
work=$4
mkdir -p "$work/corpus" "$work/findings"
corpora=("$work/corpus")
[ -d "$seeds" ] && corpora+=("$seeds")
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "${corpora[@]}"
