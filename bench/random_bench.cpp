/*
 * Times random_unit() one call an iteration, with each result kept from being optimised away.
 */
#include <benchmark/benchmark.h>

#include "platform/services.h"

static void BM_RandomUnit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(random_unit());
}
BENCHMARK(BM_RandomUnit);
