// The management program started in the test process as the program starts
// itself: the staged resource library found by its bare name, a program
// folder of the test's own (the staged default content, and a "PVStudio.exe"
// that records its arguments) as the current folder, hives, runtime and
// temporary folders of the test's own, the gallery's files in a folder of
// its own, and the gallery build at start switched off.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllPageView.h"
#include "GalleryDataFolder.h"
#include "GreenroomKitApp.h"
#include "GreenroomKitFrame.h"
#include "QtTestApp.h"
#include "RecordingProgram.h"

namespace fs = std::filesystem;

inline const fs::path kStage = PV_STAGE_DIR;

// The text a command prints.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Answers every message box with OK and every other modal window by closing
// it, keeping what it saw.
class ModalWatcher {
public:
    ModalWatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back(box->text().toStdString());
                box->accept();
            } else {
                titles.push_back(modal->windowTitle().toStdString());
                modal->close();
            }
        });
        timer_.start();
    }
    std::vector<std::string> boxes;
    std::vector<std::string> titles;

private:
    QTimer timer_;
};

class AppTestbed : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        char name[] = "/tmp/pv-app-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        program_ = dir_ / "program";
        for (const char* sub : {"program", "hive-user", "hive-machine", "runtime", "tmp", "data", "files"})
            fs::create_directories(dir_ / sub);
        fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* sub : {"Default", "Models", "Teeth", "Expressions"})
            fs::create_directory_symlink(kStage / sub, program_ / sub);
        studio_ = std::make_unique<RecordingPrograms>(dir_);
        studio_->Make("program/PVStudio.exe");
        setenv("PV_REGISTRY_USER_DIR", (dir_ / "hive-user").c_str(), 1);
        setenv("PV_REGISTRY_MACHINE_DIR", (dir_ / "hive-machine").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        GalleryDataFolder::SetExecutableFolderForTest((dir_ / "data").string(), true);
        WriteUserHive("");
        previous_ = fs::current_path();
        fs::current_path(program_);
    }

    void TearDown() override {
        if (app_) {
            app_->ExitInstance();
            app_.reset();
        }
        fs::current_path(previous_);
        GalleryDataFolder::Reset();
        for (const char* name : {"PV_REGISTRY_USER_DIR", "PV_REGISTRY_MACHINE_DIR", "XDG_RUNTIME_DIR", "TMPDIR"})
            unsetenv(name);
        fs::remove_all(dir_);
    }

    // The user's profile before the start: the gallery is not built from
    // folders, plus `settings` (lines of the "Options" key's hive text) and
    // `frameSettings` (lines of the "Settings" key's).
    void WriteUserHive(const std::string& settings, const std::string& frameSettings = "") {
        std::ofstream(dir_ / "hive-user" / "user.reg")
            << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Options]\n"
               "\"OptionConfigBuilddb\"=dword:00000000\n"
            << settings << "\n\n"
            << "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Settings]\n"
            << frameSettings << "\n";
    }

    std::string UserHive() const {
        std::ifstream in(dir_ / "hive-user" / "user.reg");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // InitInstance with the command line; the frame once the gallery's
    // database is open.
    CGreenroomKitFrame* Start(const std::string& commandLine = "") {
        app_ = std::make_unique<CPVGreenroomKitApp>();
        app_->m_lpCmdLine = commandLine;
        if (!app_->InitInstance()) return nullptr;
        auto* frame = dynamic_cast<CGreenroomKitFrame*>(app_->m_pMainWnd);
        if (!frame) return nullptr;
        frame->SetHelpFile(QString::fromStdString((kStage / "PuppetVoice.chm").string()));
        AllPageView* gallery = frame->GetGalleryView();
        if (!gallery || !QTest::qWaitFor([&] { return gallery->GetDatabase() != nullptr; }, 10000)) return nullptr;
        return frame;
    }

    std::string Database() const { return (dir_ / "data" / "FaceVault.mdb").string(); }

    fs::path dir_, program_, previous_;
    std::unique_ptr<RecordingPrograms> studio_;
    std::unique_ptr<CPVGreenroomKitApp> app_;
};
