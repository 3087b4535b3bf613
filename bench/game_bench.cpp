// Costs of the game's graph at its largest: 100 castles with dense roads.
#include <benchmark/benchmark.h>

#include "game_observer.h"
#include "graph.h"
#include "routes.h"
#include "scripted_console.h"

namespace {

// Castles from 'A' on, every castle joined to the next `roadsEach` ones.
Graph denseGraph(int castles, int roadsEach) {
    Graph graph;
    for (int i = 0; i < castles; ++i) {
        graph.addVertex(static_cast<char>('A' + i));
        graph.wealth[static_cast<size_t>(i)] = (i * 37) % 50 + 1;
    }
    for (int i = 0; i < castles; ++i)
        for (int j = i + 1; j < castles && j <= i + roadsEach; ++j)
            graph.addEdge(static_cast<char>('A' + i), static_cast<char>('A' + j), (i * 13 + j * 7) % 40 + 1);
    return graph;
}

void CopyAndAnswerRoutes(benchmark::State& state) {
    const Graph graph = denseGraph(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    ScriptedConsole console("", ScriptedConsole::Kept::nothing);
    GameObserver none;
    for (auto _ : state) {
        Graph forHp = graph;
        forHp.searchBestHp('A', none);
        Graph forWealth = graph;
        printBestWealthWalk(forWealth, none);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CopyAndAnswerRoutes)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
