// Mounting a game archive of 10,000 files in 100 folders, and reading one file out of it.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/Support/ArchiveBuilder.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "Core/Archive.h"
#include "Core/FileReader.h"

namespace {
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

void WriteLargeArchive()
{
    ArchiveBuilder builder;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < kFilesPerFolder; ++file)
            builder.AddFile("Data\\Meshes" + std::to_string(folder) + "\\Object" + std::to_string(file) + ".rdf",
                            "mesh " + std::to_string(folder * kFilesPerFolder + file));
    TempWorkingFolder::PutFile("Data/.keep", "");
    builder.Save("Data\\game1.dat");
}

void BM_MountArchiveOf10000Files(benchmark::State& state)
{
    TempWorkingFolder folder;
    WriteLargeArchive();
    for (auto _ : state) {
        CPArchive::Mounted.clear();
        benchmark::DoNotOptimize(MountArchives());
    }
    state.counters["entries"] = static_cast<double>(CPArchive::Mounted.at(0).entries.size());
    CPArchive::Mounted.clear();
}
BENCHMARK(BM_MountArchiveOf10000Files)->Unit(benchmark::kMillisecond);

void BM_LoadFileFromArchive(benchmark::State& state)
{
    TempWorkingFolder folder;
    WriteLargeArchive();
    CPArchive::Mounted.clear();
    MountArchives();
    for (auto _ : state) {
        CPFileReader reader("Data\\Meshes42\\Object7.rdf", false);
        benchmark::DoNotOptimize(reader.Load());
    }
    CPArchive::Mounted.clear();
}
BENCHMARK(BM_LoadFileFromArchive)->Unit(benchmark::kMicrosecond);
}  // namespace
