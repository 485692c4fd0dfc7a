// The readers of files that come from outside (show packs and projects, face
// models, pictures, waves) given a FIFO or a folder in place of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FaceModelFiles.h"
#include "FifoRelease.h"
#include "JpegLoader.h"
#include "Riff.h"
#include "ShowPackage.h"
#include "ShowTestSupport.h"

namespace {

// Needs no members of its own: the fixture's Work() supplies the paths under which the FIFO and
// the folder are made.
class OutsideFiles : public TempFolderTest {};

TEST_F(OutsideFiles, AFifoOrAFolderIsRefusedWithoutWaitingForAWriter) {
    const std::string pipe = Work("pipe.hdp");
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and this
    // test opens no writer itself.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = Work("folder.hdp");
    std::filesystem::create_directory(folder);
    // Set up before the first reader runs, because Released() is asked at the end whether any of
    // the reads had to wait.
    FifoRelease release(pipe);

    RecordingSink sink;
    ShowPackage package(&sink);
    // Each lambda turns its reader's own success answer (1, a non-null pointer or RIFF_OK) into a
    // bool, so one EXPECT_FALSE serves them all. The unique_ptr frees a face model that loads
    // against expectation.
    const std::pair<const char*, std::function<bool(const char*)>> readers[] = {
        {"head definition pack", [&](const char* p) { return package.ReadPack(p, 1) == 1; }},
        {"head animation pack", [&](const char* p) { return package.ReadPack(p, 0) == 1; }},
        {"project", [&](const char* p) { return package.ReadProject(p, READ_PROJECT_ALL) == 1; }},
        {"text face model",
         [](const char* p) { return std::unique_ptr<FaceModel>(LoadTextFaceModel(p)) != nullptr; }},
        {"binary face model",
         [](const char* p) {
             return std::unique_ptr<FaceModel>(LoadBinaryFaceModel(p, 0, 0, 0)) != nullptr;
         }},
        {"picture",
         [](const char* p) {
             int32_t width = 0, height = 0;
             return LoadJpegFile(p, 0, width, height) != nullptr;
         }},
        {"wave", [](const char* p) { return RiffFile().Open(p, RIFF_OPEN_READ) == RIFF_OK; }},
    };
    // Seven readers on two paths make 14 checks, with the trace naming the pair that failed.
    for (const std::string& path : {pipe, folder}) {
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(std::string(name) + " from " + path);
            EXPECT_FALSE(read(path.c_str()));
        }
    }
    EXPECT_FALSE(release.Released()) << "a read of the FIFO waited for a writer";
}

}  // namespace
