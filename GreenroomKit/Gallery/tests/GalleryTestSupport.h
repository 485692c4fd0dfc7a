// A fresh folder per test with a new gallery database in it, and a way to
// put rows in through the record classes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "GalleryDbHelper.h"
#include "GalleryQuery.h"
#include "GalleryRecord.h"

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/gallery_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        dbPath_ = dir_ + "/FaceVault.mdb";
        GalleryDbHelper::CreateDatabase(db_, dbPath_);
    }
    void TearDown() override {
        db_.Close();
        std::filesystem::remove_all(dir_);
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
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

    std::string dir_;
    std::string dbPath_;
    CDaoDatabase db_;
};
