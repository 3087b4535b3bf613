// Costs of the bookstore's operations at its sizes. Not part of the tests:
// run build/bin/bookstore_bench to measure.
#include <benchmark/benchmark.h>

#include <memory>

#include "catalogue.h"
#include "operations.h"
#include "scripted_console.h"

namespace {

// What the program does before its first line: the seeded catalogue.
void BuildCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        // The object's destruction is timed too, since fresh dies at the end of each pass.
        // DoNotOptimize keeps the otherwise unused object from being optimised away.
        auto fresh = std::make_unique<Catalogue>();
        benchmark::DoNotOptimize(fresh.get());
    }
}
BENCHMARK(BuildCatalogue);

// Writes straight into the global catalogue without going through addBook's prompts. The count
// must not exceed titleCapacity (10000), because the array's index is not checked here.
void fillBooks(int count, const std::string& author) {
    for (int i = 0; i < count; ++i)
        catalogue.books[i] = Book(i, std::to_string(9787302000000LL + i), "书名", 25, author);
    catalogue.bookCount = count;
}

void AddTitles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string script;
    // Five words in the order addTitle reads them: ISBN, title, stock, price, author. For i = 7
    // the line is "7 书名 10 25.5 作者".
    for (int i = 0; i < count; ++i) script += std::to_string(i) + " 书名 10 25.5 作者\n";
    for (auto _ : state) {
        // Empties the shelf for each pass; otherwise the 10000 case would find it full after the
        // first pass and time refusals instead of additions.
        catalogue.bookCount = 0;
        ScriptedConsole console(script, ScriptedConsole::Kept::nothing);
        for (int i = 0; i < count; ++i) addBook();
    }
    state.SetComplexityN(count);
}
BENCHMARK(AddTitles)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void ListTitles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    fillBooks(count, "作者");
    ScriptedConsole console("", ScriptedConsole::Kept::nothing);
    for (auto _ : state) listBooks();
    state.SetComplexityN(count);
}
BENCHMARK(ListTitles)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// One search that matches every title and deletes each one.
void DeleteAllMatching(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string script = "张三\n";
    for (int i = 0; i < count; ++i) script += "Y\n";
    // After the key and one Y per book, the 0 answers the next key prompt and makes findAndDelete
    // return.
    script += "0\n";
    for (auto _ : state) {
        // Each pass deletes every book, so the shelf is refilled with the clock stopped.
        state.PauseTiming();
        fillBooks(count, "张三");
        ScriptedConsole console(script, ScriptedConsole::Kept::nothing);
        state.ResumeTiming();
        findAndDelete();
    }
    state.SetComplexityN(count);
}
BENCHMARK(DeleteAllMatching)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
