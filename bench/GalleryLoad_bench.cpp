// What a gallery page's load costs beyond reading its rows: Load of a
// 1000-row table (every file present, none newer than its row) into the
// real list, against a plain SQLite select of the same rows plus one stat
// per file. The ratio of the two rows is the cost of the page and its list.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AfxResources.h"
#include "DaoDatabase.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryListPages.h"
#include "GalleryRecord.h"
#include "GalleryQuery.h"
#include "ResourceLibrary.h"

namespace {

namespace fs = std::filesystem;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    static std::unique_ptr<ResourceLibrary> library = ResourceLibrary::Load(PV_STAGE_DIR "/pvrt.dll");
    AfxSetResourceHandle(library.get());
    return *app;
}

// A gallery of 1000 head definition pack rows whose (small) files exist.
struct Gallery {
    Gallery() {
        char name[] = "/tmp/gallery_load_bench_XXXXXX";
        dir = mkdtemp(name);
        GalleryDataFolder::SetExecutableFolderForTest(dir, true);
        GalleryDbHelper::CreateDatabase(db, GalleryDataFolder::DatabasePath());
        const std::string files = dir + "/files";
        fs::create_directories(files);
        HDPRecord row(&db);
        row.Open(GalleryQuery::WholeTable(FILETYPE_HDP));
        for (int i = 0; i < 1000; ++i) {
            const std::string file = "P" + std::to_string(1000 + i) + ".hdp";
            std::ofstream(files + "/" + file) << "x";
            row.AddNew();
            row.filename = file;
            row.filefolder = files;
            row.size = 2000;
            row.date = COleDateTime(2100, 1, 1, 0, 0, 0);
            row.categoryid = 0;
            row.Update();
        }
        row.Close();
    }
    ~Gallery() {
        db.Close();
        fs::remove_all(dir);
    }
    std::string dir;
    CDaoDatabase db;
};

// The page in view mode state.range(0): 5 (report, as the template makes
// it) or 1 (thumbnails, the mode a first start shows).
void BM_PageLoad(benchmark::State& state) {
    App();
    Gallery gallery;
    CWnd host;
    host.Attach(new QWidget, true);
    HDPListPage page(&host);
    if (!page.Create(IDD_HDP_LIST_PAGE, &host)) {
        state.SkipWithError("no page template (is pvrt.dll loaded?)");
        return;
    }
    page.SetDatabase(&gallery.db);
    page.SetViewMode(33000 + static_cast<UINT>(state.range(0)));
    for (auto _ : state) {
        page.ClearList();
        page.Load();
        if (page.GetList().GetItemCount() != 1000) state.SkipWithError("rows lost");
    }
    host.DestroyWindow();
}
BENCHMARK(BM_PageLoad)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SelectAndStat(benchmark::State& state) {
    Gallery gallery;
    gallery.db.Close();
    sqlite3* db = nullptr;
    sqlite3_open_v2(GalleryDataFolder::DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM HDP ORDER BY filename", -1, &select, nullptr);
        int present = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const std::string path = std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))) +
                                     "/" + reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            struct stat info;
            present += stat(path.c_str(), &info) == 0;
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(present);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SelectAndStat)->Unit(benchmark::kMillisecond);

}  // namespace
