// Finding files by name in an archive table filled to the most entries an
// index may give (a crafted or overgrown index), against the sample's
// largest archive size: every name of the table is looked up once per
// iteration, as a start-up that opens each file would.
#include "shell/ArchiveIndex.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<ArchiveEntry> MakeTable(std::uint32_t count)
{
    std::vector<ArchiveEntry> table(count);
    // Index order is not name order: the names run backwards.
    for (std::uint32_t i = 0; i < count; ++i)
        std::snprintf(table[i].name, sizeof(table[i].name), "Data/Textures/Sector_%05u/Surface.dds", count - i);
    SortArchiveNames(table.data(), count);
    return table;
}

void LookUpEveryName(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const std::vector<ArchiveEntry> table = MakeTable(count);
    for (auto _ : state) {
        std::uint32_t found = 0;
        for (const ArchiveEntry& e : table)
            found += FindArchiveEntry(table.data(), count, e.name) < count;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

} // namespace

BENCHMARK(LookUpEveryName)->Arg(1320)->Arg(MAX_ARCHIVE_ENTRIES)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
