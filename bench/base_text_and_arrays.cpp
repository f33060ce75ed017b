// Appends, sorting and the text rewrites that run when dialogs and the
// dictionary load.
#include <benchmark/benchmark.h>

#include <random>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

namespace {

void Append(benchmark::State& state) {
  for (auto _ : state) {
    // A new array each pass keeps the growth from empty inside the timing.
    GArray<int> a;
    for (int i = 0; i < state.range(0); ++i) a.Append(i);
    benchmark::DoNotOptimize(a.Data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Append)->Arg(1000)->Arg(100000);

void Sort(benchmark::State& state) {
  // The fixed seed gives every run the same numbers to sort.
  std::mt19937 generator(1);
  GArray<int> input;
  for (int i = 0; i < state.range(0); ++i) input.Append(static_cast<int>(generator()));
  for (auto _ : state) {
    // Sort works in place, so each pass needs a fresh unsorted copy, whose cost is timed too.
    GArray<int> a(input);
    a.Sort([](const int* x, const int* y) { return *x < *y; });
    benchmark::DoNotOptimize(a.Data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Sort)->Arg(10000);

GWideString Lines(int n) {
  GWideString text;
  // Each line adds 23 characters, break included, so 200 lines make 4600.
  for (int i = 0; i < n; ++i) text += "a line of dialog text\r\n";
  return text;
}

void ReplaceLineBreaks(benchmark::State& state) {
  GWideString text = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GWideString copy(text);
    // The replacement is a backslash and the letter n, two characters for two, so the length stays
    // the same. Working on a copy leaves the breaks in place for the next pass.
    copy.ReplaceAll(GWideString("\r\n"), GWideString("\\n"));
    benchmark::DoNotOptimize(copy.Length());
  }
}
BENCHMARK(ReplaceLineBreaks)->Arg(10)->Arg(200);

void SplitLines(benchmark::State& state) {
  GWideString text = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(text.Split(GWideString("\r\n")).Count());
}
BENCHMARK(SplitLines)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
