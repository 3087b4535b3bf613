// Costs of the bookstore's catalogue at its sizes. Not part of the tests:
// run build/bin/bookstore_bench to measure.
#include <benchmark/benchmark.h>

#include <memory>

#include "catalogue.h"

namespace {

// What the program does before its first line: the seeded catalogue.
void BuildCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        auto fresh = std::make_unique<Catalogue>();
        benchmark::DoNotOptimize(fresh.get());
    }
}
BENCHMARK(BuildCatalogue);

}  // namespace

BENCHMARK_MAIN();
