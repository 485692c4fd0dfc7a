// The gallery's folder scan against a plain walk (readdir plus stat) of the
// same tree, and a build's insertion pass of 1000 packs against reading the
// same 1000 packs with ShowPackage alone. Compare the pairs as ratios.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "GalleryDbHelper.h"
#include "GalleryDialog.h"
#include "ShowPackage.h"

namespace fs = std::filesystem;

namespace {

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

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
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
BENCHMARK(BM_InsertThousandPacks)->Unit(benchmark::kMillisecond);

void BM_ReadThousandPacks(benchmark::State& state) {
    const Packs& packs = ThousandPacks();
    for (auto _ : state) {
        for (const ScanItem& item : packs.items) {
            ShowPackage package;
            benchmark::DoNotOptimize(package.ReadPack((item.folder + "/" + item.name).c_str(), 1));
        }
    }
}
BENCHMARK(BM_ReadThousandPacks)->Unit(benchmark::kMillisecond);

}  // namespace
