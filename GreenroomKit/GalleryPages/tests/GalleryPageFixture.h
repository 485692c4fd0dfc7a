// What the list-page tests share: a page of the staged resource library on a
// real gallery database in a temporary program folder, the sqlite3 tool to
// read and fill the tables, packs made by the show-package writer, and the
// driving of the modal windows a command opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DaoDatabase.h"
#include "GalleryDataFolder.h"
#include "GalleryDbHelper.h"
#include "GalleryListPages.h"
#include "GalleryPageFiles.h"
#include "ProfileNames.h"
#include "PvrtResources.h"
#include "QtTestApp.h"
#include "RegistryFixture.h"
#include "ShowFileFormat.h"
#include "ShowPackage.h"
#include "Sqlite3Cli.h"
#include "WinApp.h"


namespace {

namespace fs = std::filesystem;

const std::string kDefault = std::string(PV_STAGE_DIR) + "/Default/";
constexpr const char* kFarFuture = "2100-01-01 00:00:00";

// The output of `sqlite3 -batch -nullvalue NULL <db> <sql>`, run without a shell.
std::string Sqlite3(const std::string& db, const std::string& sql) {
    return Sqlite3Cli(db, sql, {"-batch", "-nullvalue", "NULL"});
}

// Hands every modal window shown while `run` runs to `handle`, which closes it.
void ModalsDuring(const std::function<void()>& run, const std::function<void(QWidget*)>& handle) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) handle(modal);
    });
    timer.start(20);
    run();
}

struct Box {
    QString text;
    QString title;
};

// The message boxes shown while `run` runs, each answered with `answer`.
std::vector<Box> BoxesAnswered(const std::function<void()>& run, QMessageBox::StandardButton answer) {
    std::vector<Box> boxes;
    ModalsDuring(run, [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back({box->text(), box->windowTitle()});
            box->button(answer)->click();
        }
    });
    return boxes;
}

// The texts of the message boxes shown while `run` runs, each answered with OK.
std::vector<QString> BoxesDuring(const std::function<void()>& run) {
    std::vector<QString> texts;
    for (const Box& box : BoxesAnswered(run, QMessageBox::Ok)) texts.push_back(box.text);
    return texts;
}

class ListPage : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        TestApp();
        ASSERT_TRUE(PvrtResources());
        app_.SetRegistryKey(kProfileRegistryKey);
        root_ = dir_ + "/program";
        files_ = dir_ + "/files";
        fs::create_directories(root_);
        fs::create_directories(files_);
        GalleryDataFolder::SetExecutableFolderForTest(root_, true);
        dbPath_ = GalleryDataFolder::DatabasePath();
        GalleryDbHelper::CreateDatabase(db_, dbPath_);
        ASSERT_EQ(model_.ReadPack((kDefault + "Male.hdx").c_str(), 1), 1);

        host_.Attach(new QWidget, true);
        host_.GetWidget()->resize(640, 480);
    }
    void TearDown() override {
        page_.reset();
        host_.DestroyWindow();
        GalleryPageFiles::SetRemoveForTest(nullptr);
        db_.Close();
        GalleryDataFolder::Reset();
        RegistryFixture::TearDown();
    }

    // A page on the database, shown in the host.
    template <class Page = HDPListPage>
    Page& OpenPage() {
        auto page = std::make_unique<Page>(&host_);
        Page& made = *page;
        page_ = std::move(page);
        EXPECT_TRUE(made.Create(made.Values().templateId, &host_));
        made.GetWidget()->setGeometry(0, 0, 640, 480);
        made.ShowWindow(SW_SHOW);
        host_.GetWidget()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host_.GetWidget()));
        made.SetDatabase(&db_);
        return made;
    }

    // A head definition pack of the default head, with `title`; without its
    // mesh when `mesh` is false.
    std::string WritePack(const std::string& name, const std::string& title = "", bool mesh = true) {
        ShowPackage out;
        for (int32_t slot : {ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK}) {
            if (slot == ELEM_MESH && !mesh) continue;
            char path[kMaxPath] = "";
            model_.GetElementPath(path, sizeof path, slot, 0);
            EXPECT_EQ(out.SetElementPath(path, slot, false), 1);
        }
        FileInfoBlock info{};
        std::snprintf(info.title, sizeof info.title, "%s", title.c_str());
        out.SetHeadDefinitionFileInfo(&info);
        const std::string path = files_ + "/" + name;
        EXPECT_EQ(out.WritePackAs(path.c_str(), 1), 1);
        return path;
    }
    void AddRow(const std::string& name, double size = 2000, const char* date = kFarFuture,
                const std::string& table = "HDP") {
        Sql("INSERT INTO " + table + "(filename, filefolder, size, date, categoryid) VALUES('" + name + "', '" +
            files_ + "', " + std::to_string(size) + ", '" + date + "', 0);");
    }
    std::string Sql(const std::string& sql) { return Sqlite3(dbPath_, sql); }
    std::string Column(const std::string& column, const std::string& name, const std::string& table = "HDP") {
        return Sql("SELECT " + column + " FROM " + table + " WHERE filename = '" + name + "';");
    }

    std::vector<QString> Names() {
        std::vector<QString> names;
        for (int i = 0; i < page_->GetList().GetItemCount(); ++i) names.push_back(page_->GetList().GetItemText(i, 0));
        return names;
    }
    PageItem* Item(int i) { return reinterpret_cast<PageItem*>(page_->GetList().GetItemData(i)); }
    void Reload() {
        page_->ClearList();
        page_->Load();
    }
    void IdleUntilDone() {
        for (int guard = 0; guard < 2000 && page_->LoadNextThumbnail(); ++guard) {
        }
    }
    void EnterThumbnailMode() {
        page_->SetViewModeValue(1);
        page_->GetList().SetViewMode(1, &page_->GetThumbnailImages());
        QApplication::processEvents();
    }

    CWinApp app_{"PuppetVoice GreenroomKit"};
    std::string root_, files_, dbPath_;
    CDaoDatabase db_;
    ShowPackage model_;
    CWnd host_;
    std::unique_ptr<GalleryListPage> page_;
};

}  // namespace
