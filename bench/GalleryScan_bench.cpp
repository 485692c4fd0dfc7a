// The gallery's folder scan against a plain walk (readdir plus stat) of the
// same tree; a build's insertion pass of 1000 packs against reading the same
// 1000 packs with ShowPackage alone; and a whole build of those packs (the
// new file, its scan and inserts under their windows) against their scan
// and reads. Compare the pairs as ratios; times are wall-clock, since file
// syncs cost no processor time.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "GalleryDbHelper.h"
#include "AfxResources.h"
#include "GalleryDialog.h"
#include "ProgramResources.h"
#include "ResourceLibrary.h"
#include "ShowPackage.h"

namespace fs = std::filesystem;

namespace {

// A read's large buffers, freed at the top of glibc's heap, are given back
// to the system and faulted in again by the next read, unless something lies
// above them, as in the running program. Whether it does would depend on the
// benchmarks run before: the heap is kept whole for all of them.
const int kHeapKept = mallopt(M_TRIM_THRESHOLD, 1 << 30);

// Removes a generated folder when the program ends.
struct RemovedAtExit {
    std::string dir;
    ~RemovedAtExit() { fs::remove_all(dir); }
};

// 10,000 show files, 100 to a folder, two levels deep; made once.
const std::string& ScanTree() {
    static const std::string root = [] {
        char pattern[] = "/tmp/gallery_bench_XXXXXX";
        std::string dir = mkdtemp(pattern);
        for (int a = 0; a < 10; ++a) {
            for (int b = 0; b < 10; ++b) {
                const std::string folder = dir + "/f" + std::to_string(a) + "/g" + std::to_string(b);
                fs::create_directories(folder);
                for (int i = 0; i < 100; ++i) {
                    static const char* kinds[] = {".hdp", ".HAP", ".pvp", ".txt"};
                    std::ofstream(folder + "/file" + std::to_string(i) + kinds[i % 4]) << "x";
                }
            }
        }
        return dir;
    }();
    static const RemovedAtExit cleanup{root};
    return root;
}

size_t PlainWalk(const std::string& folder) {
    size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) continue;
        count += S_ISDIR(st.st_mode) ? PlainWalk(path) : 1;
    }
    closedir(dir);
    return count;
}

void BM_ScanFolders(benchmark::State& state) {
    const std::string& root = ScanTree();
    for (auto _ : state) {
        std::vector<ScanItem> items;
        GalleryDbHelper().ScanFolders({root}, items, 1);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_ScanFolders)->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State& state) {
    const std::string& root = ScanTree();
    for (auto _ : state) benchmark::DoNotOptimize(PlainWalk(root));
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

// 1000 head definition packs (hard links of one) and their scan items.
struct Packs {
    std::string dir;
    std::vector<ScanItem> items;
};
const Packs& ThousandPacks() {
    static const Packs packs = [] {
        Packs p;
        char pattern[] = "/tmp/gallery_packs_XXXXXX";
        p.dir = mkdtemp(pattern);
        ShowPackage package;
        FileInfoBlock info{};
        std::snprintf(info.title, sizeof info.title, "Bench");
        package.SetHeadDefinitionFileInfo(&info);
        package.WritePackAs((p.dir + "/0.hdp").c_str(), 1);
        for (int i = 1; i < 1000; ++i) link((p.dir + "/0.hdp").c_str(), (p.dir + "/" + std::to_string(i) + ".hdp").c_str());
        GalleryDbHelper().ScanFolder(p.dir, p.items, 0);
        return p;
    }();
    static const RemovedAtExit cleanup{packs.dir};
    return packs;
}

// The application with both resource libraries: the build's windows need
// their templates and animations.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    static std::unique_ptr<ResourceLibrary> library = ResourceLibrary::Load(PV_STAGE_DIR "/pvrt.dll");
    static std::unique_ptr<ResourceLibrary> program = ResourceLibrary::FromTable(ProgramResourceTable());
    AfxSetResourceHandle(library.get());
    AfxSetInstanceHandle(program.get());
    return app;
}

void BM_InsertThousandPacks(benchmark::State& state) {
    App();
    const Packs& packs = ThousandPacks();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = packs.dir + "/db" + std::to_string(run++) + ".mdb";
        CDaoDatabase database;
        GalleryDbHelper::CreateDatabase(database, path);
        GalleryDialog gallery;
        gallery.SetDatabaseForTest(&database);
        state.ResumeTiming();
        gallery.InsertHDPRows(packs.items);
        state.PauseTiming();
        database.Close();
        fs::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertThousandPacks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each item's pack read as a build's info copy reads it.
void ReadPacks(const std::vector<ScanItem>& items) {
    for (const ScanItem& item : items) {
        ShowPackage package;
        benchmark::DoNotOptimize(package.ReadPack((item.folder + "/" + item.name).c_str(), 1));
    }
}

void BM_ReadThousandPacks(benchmark::State& state) {
    const Packs& packs = ThousandPacks();
    for (auto _ : state) ReadPacks(packs.items);
}
BENCHMARK(BM_ReadThousandPacks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildThousandPacks(benchmark::State& state) {
    App();
    const Packs& packs = ThousandPacks();
    const std::string path = packs.dir + "/FaceVault.mdb";
    for (auto _ : state) {
        GalleryDialog gallery;
        gallery.SetFolderList({packs.dir});
        if (!gallery.BuildDatabase(path, 0)) state.SkipWithError("no database");
        gallery.OnDestroy();  // the close syncs the new file
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildThousandPacks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanAndReadThousandPacks(benchmark::State& state) {
    const Packs& packs = ThousandPacks();
    for (auto _ : state) {
        std::vector<ScanItem> items;
        GalleryDbHelper().ScanFolder(packs.dir, items, 0);
        ReadPacks(items);
    }
}
BENCHMARK(BM_ScanAndReadThousandPacks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
