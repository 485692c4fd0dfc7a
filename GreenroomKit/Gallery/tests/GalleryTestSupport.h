// A fresh folder per test with a new gallery database in it, and a way to
// put rows in through the record classes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "DaoTestDir.h"
#include "GalleryDbHelper.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"

class GalleryTest : public DaoTestDir {
protected:
    void SetUp() override {
        DaoTestDir::SetUp();
        dbPath_ = Path("FaceVault.mdb");
        GalleryDbHelper::CreateDatabase(db_, dbPath_);
    }
    void TearDown() override {
        db_.Close();
        DaoTestDir::TearDown();
    }

    // A head definition pack row with a file name, folder and title.
    void AddHdp(const std::string& folder, const std::string& name, const std::string& title = "",
                short categoryid = 0) {
        HDPRecord rec(&db_);
        rec.Open(GalleryQuery::WholeTable(FILETYPE_HDP));
        rec.AddNew();
        rec.filename = name;
        rec.filefolder = folder;
        rec.title = title;
        rec.categoryid = categoryid;
        rec.Update();
    }

    // The file names a selection walks over, in order.
    std::vector<std::string> Names(const DaoSelect& select) {
        HDPRecord rec(&db_);
        rec.Open(select);
        std::vector<std::string> names;
        for (; !rec.IsEOF(); rec.MoveNext()) {
            names.push_back(rec.filename);
        }
        return names;
    }

    std::string dbPath_;
    CDaoDatabase db_;
};
