#!/bin/bash
# The speed and memory figures in one run, on one thread, against the peers on
# the same files: TIFF copy (vips copy, tiffcp), 3 x 3 and separable 9 x 9
# convolution (vips conv, convsep, gaussblur), peak memory of load-operate-save,
# turned-layer composition at zoom 1 and 0.5, and one operation inside the
# application on every core beside vips on all cores and on one.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
export VIPS_CONCURRENCY=1 QT_QPA_PLATFORM=offscreen
for b in tiffcopy convolution3 convolution9 memory; do
  build/bench/bench_$b --benchmark_counters_tabular=true
done
build/bench/bench_apppath --benchmark_counters_tabular=true
build/bench/bench_display --benchmark_filter='InterpolatedTurnedLayer' --benchmark_counters_tabular=true
