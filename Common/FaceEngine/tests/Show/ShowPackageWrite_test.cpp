/*
 * Checks what ShowPackage puts on disk and what it leaves alone. Elements, names and info blocks
 * are set on a package, written as a pack or project, and then examined either byte by byte
 * through WalkPack or by a second package that reads the file back. Other tests make a write fail,
 * change the target between read and write, or put a link in its place, and then check the
 * target's content, the reports in the sink and the folders for leftovers. Element paths come with
 * an ownership flag that decides whether the package deletes the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PackFile.h"
#include "ShowPackage.h"
#include "ShowTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes are widened before the shift, because a byte of 128 or more shifted by 24 would not
// fit a signed int. At least four bytes must be left at the offset, as the index is not checked.
uint32_t Load32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Tags are kept in file order, so a test can check the sequence as well as the presence. The flag
// holds only if the last chunk ends exactly at the end of the file.
struct Walked {
    std::vector<uint32_t> recordTags;
    std::vector<std::string> chunkTags;
    bool wellFormed = false;
};

// Splits a written pack into its info records and element chunks.
Walked WalkPack(const Bytes& b, size_t magicSize) {
    Walked w;
    // Skips the magic and the two version bytes. The magic size differs by kind: 43 for a head
    // definition, 42 for a head animation.
    size_t at = magicSize + 2;
    while (at + 8 <= b.size()) {
        uint32_t tag = Load32(b, at);
        // MESH read as a little-endian number is 0x4853454D, far above this limit, so the value
        // alone tells records and chunks apart.
        if (tag > 0x100010) {
            break;  // four ASCII characters: the element chunks begin
        }
        w.recordTags.push_back(tag);
        // Steps over the 8-byte header and the data: a 256-byte record moves on by 264.
        at += 8 + Load32(b, at + 4);
    }
    // Starts at the very tag that ended the first loop, which was not stepped over.
    while (at + 8 <= b.size()) {
        w.chunkTags.emplace_back(b.begin() + static_cast<long>(at),
                                 b.begin() + static_cast<long>(at) + 4);
        at += 8 + Load32(b, at + 4);
    }
    // A size that runs past the end, or fewer than 8 stray bytes at the end, makes the two differ.
    w.wellFormed = at == b.size();
    return w;
}

// Source puts input files in the work folder, so they count among its entries until a test removes
// them.
class ShowPackageWrite : public TempFolderTest {
protected:
    std::string Source(const std::string& name, const Bytes& bytes) {
        std::string path = Work(name);
        WriteBytes(path, bytes);
        return path;
    }
};

}  // namespace

TEST_F(ShowPackageWrite, ElementsWithoutFilesAreLeftOut) {
    ShowPackage package;
    // The last argument, false, leaves the file with the caller: the package reads it but does not
    // delete it.
    ASSERT_EQ(package.SetElementPath(Source("mesh", {1, 2, 3}).c_str(), ELEM_MESH, false), 1);
    ASSERT_EQ(package.SetElementPath(Source("face.jpg", {4}).c_str(), ELEM_FACE_TEXTURE, false), 1);
    ASSERT_EQ(package.SetElementPath(Source("top.jpg", {5, 6}).c_str(), ELEM_TOP_TEETH, false), 1);
    // An empty file still counts as an element and gets its chunk, as BTTJ below shows. The face
    // mask is not set and gets none.
    ASSERT_EQ(package.SetElementPath(Source("bottom.jpg", {}).c_str(), ELEM_BOTTOM_TEETH, false),
              1);
    EXPECT_EQ(package.SetElementPath(Source("x", {}).c_str(), 4, false), 0);
    std::string out = Work("out.hdp");
    ASSERT_EQ(package.WritePackAs(out.c_str(), 1), 1);

    Bytes written = ReadBytes(out);
    Walked w = WalkPack(written, 43);
    EXPECT_TRUE(w.wellFormed);
    EXPECT_EQ(w.recordTags, (std::vector<uint32_t>{INFO_HDP_NAMES, INFO_HDP_VALUE, INFO_HDP_FILE}));
    EXPECT_EQ(w.chunkTags, (std::vector<std::string>{"MESH", "FTXJ", "TTTJ", "BTTJ"}));
    EXPECT_EQ(std::string(written.begin(), written.begin() + 43),
              std::string(kHeadDefinitionMagic, 43));
}

TEST_F(ShowPackageWrite, EmptyPackagesWriteEveryRecord) {
    ShowPackage package;
    std::string hdp = Work("empty.hdp");
    std::string hap = Work("empty.hap");
    std::string pvp = Work("empty.pvp");
    ASSERT_EQ(package.WritePackAs(hdp.c_str(), 1), 1);
    ASSERT_EQ(package.WritePackAs(hap.c_str(), 0), 1);
    ASSERT_EQ(package.WriteProjectAs(pvp.c_str()), 1);

    // 1133 and 900 bytes: the records are written in full even when there is nothing in them.
    const size_t hdpSize = 43 + 2 + (8 + 512) + (8 + 4) + (8 + 548);
    const size_t hapSize = 42 + 2 + (8 + 256) + (8 + 28) + (8 + 548);
    EXPECT_EQ(ReadBytes(hdp).size(), hdpSize);
    EXPECT_EQ(ReadBytes(hap).size(), hapSize);
    Walked w = WalkPack(ReadBytes(hap), 42);
    EXPECT_EQ(w.recordTags,
              (std::vector<uint32_t>{INFO_HAP_SPEECH_NAME, INFO_HAP_FLAGS, INFO_HAP_FILE}));
    EXPECT_TRUE(w.chunkTags.empty());

    // Project: magic, version, chunks 32, 16 and 17 holding the packs, end tag.
    Bytes project = ReadBytes(pvp);
    // 37 + 1084 + 1141 + 908 + 4 = 3174. The end tag stands alone, without a size.
    ASSERT_EQ(project.size(), 37 + (8 + 1076) + (8 + hdpSize) + (8 + hapSize) + 4);
    EXPECT_EQ(Load32(project, 37), PROJECT_CHUNK_INFO);
    EXPECT_EQ(Load32(project, 37 + 8), INFO_PROJECT_NAMES);
    size_t hdpChunk = 37 + 8 + 1076;
    EXPECT_EQ(Load32(project, hdpChunk), PROJECT_CHUNK_HDP);
    // From offset 1129 up to 2262: the pack inside the project equals the one written by itself.
    EXPECT_EQ(Bytes(project.begin() + static_cast<long>(hdpChunk) + 8,
                    project.begin() + static_cast<long>(hdpChunk + 8 + hdpSize)),
              ReadBytes(hdp));
    EXPECT_EQ(Load32(project, hdpChunk + 8 + hdpSize), PROJECT_CHUNK_HAP);
    EXPECT_EQ(Load32(project, project.size() - 4), PROJECT_CHUNK_END);
    // The parts built for the project are temporary files and must be gone after the write.
    EXPECT_TRUE(TmpEntries().empty());

    ShowPackage reread;
    EXPECT_EQ(reread.ReadProject(pvp.c_str(), READ_PROJECT_ALL), 1);
}

TEST_F(ShowPackageWrite, InfoAndNamesSurviveAWriteAndRead) {
    ShowPackage package;
    FileInfoBlock block{};
    block.categoryId = 12;
    strcpy(block.author, "Dee");
    memset(block.title, 'T', sizeof block.title);  // unterminated: kept to 63 characters
    ASSERT_EQ(package.SetHeadAnimationFileInfo(&block), 1);
    EXPECT_EQ(package.SetHeadAnimationFileInfo(nullptr), 0);
    // A name set before its entry exists is kept for it.
    ASSERT_EQ(package.SetBackgroundName("Forest", 0), 1);
    // Indexes run from 0 to 99, so both 100 and -1 are refused.
    EXPECT_EQ(package.SetBackgroundName("Nowhere", 100), 0);
    EXPECT_EQ(package.SetAudioClipName("Nowhere", -1), 0);
    ASSERT_EQ(package.AddBackground(Source("bg.jpg", {7, 7}).c_str(), false), 1);
    // Of these 300 characters 255 are kept, and the lookup at the end uses that length.
    ASSERT_EQ(package.SetAudioClipName(std::string(300, 'n').c_str(), 0), 1);
    ASSERT_EQ(package.AddAudioClip(Source("clip.wav", {8}).c_str(), false), 1);
    std::string out = Work("named.hap");
    ASSERT_EQ(package.WritePackAs(out.c_str(), 0), 1);

    Walked w = WalkPack(ReadBytes(out), 42);
    // Each name goes directly before the data it belongs to.
    EXPECT_EQ(w.chunkTags, (std::vector<std::string>{"BGDN", "BGRJ", "ADDN", "ADWA"}));

    // A fresh package, so what it returns can only come from the file.
    ShowPackage reread;
    ASSERT_EQ(reread.ReadPack(out.c_str(), 0), 1);
    FileInfoBlock got;
    reread.GetHeadAnimationFileInfo(&got);
    EXPECT_EQ(got.categoryId, 12);
    EXPECT_STREQ(got.author, "Dee");
    EXPECT_EQ(std::string(got.title), std::string(63, 'T'));
    char path[kMaxPath];
    ASSERT_EQ(reread.FindBackgroundPath(path, sizeof path, "FOREST"), 1);
    EXPECT_EQ(ReadBytes(path), (Bytes{7, 7}));
    EXPECT_EQ(reread.FindAudioClipPath(path, sizeof path, std::string(255, 'n').c_str()), 1);
}

TEST_F(ShowPackageWrite, FailedWriteLeavesTheOldFileWhole) {
    const Bytes old = {'o', 'l', 'd'};
    std::string hap = Source("user.hap", old);
    std::string pvp = Source("user.pvp", old);
    std::string speech = Source("speech.wav", {1, 2, 3, 4});

    RecordingSink sink;
    ShowPackage package(&sink);
    // The file must exist at this point, since setting a missing one is refused. That is why it is
    // removed only afterwards.
    ASSERT_EQ(package.SetElementPath(speech.c_str(), ELEM_SPEECH, false), 1);
    unlink(speech.c_str());  // the speech wave is not held open: the copy fails

    EXPECT_EQ(package.WritePackAs(hap.c_str(), 0), 0);
    EXPECT_EQ(package.WriteProjectAs(pvp.c_str()), 0);
    // One report for each failed write, the pack and the project that contains it.
    EXPECT_EQ(sink.Ids(), (std::vector<int32_t>{kFileErrorId, kFileErrorId}));
    EXPECT_EQ(ReadBytes(hap), old);
    EXPECT_EQ(ReadBytes(pvp), old);
    // These are user.hap and user.pvp; the speech file is already gone.
    EXPECT_EQ(Entries(work_).size(), 2u) << "a temporary file was left beside the target";
    EXPECT_TRUE(TmpEntries().empty());

    sink.reports.clear();
    // The folder does not exist, so the write fails although no head definition element has to be
    // copied.
    EXPECT_EQ(package.WritePackAs(Work("missing/x.hdp").c_str(), 1), 0);
    EXPECT_EQ(sink.Ids(), std::vector<int32_t>{kFileErrorId});
}

// A pack or project written back to the file it was read from replaces it
// only while that file is as it was read; a file another program replaced
// or changed meanwhile keeps their content, and the sink is told. A write
// updates what the package takes the file to be, and a file written "as" a
// name is replaced whatever stands there.
TEST_F(ShowPackageWrite, AFileChangedOnDiskSinceItWasReadIsNotWrittenOver) {
    RecordingSink sink;
    ShowPackage writer;
    FileInfoBlock info{};
    std::strcpy(info.author, "ours");
    writer.SetHeadDefinitionFileInfo(&info);
    writer.SetProjectFileInfo(&info);
    const std::string hdp = Work("Anna.hdp"), pvp = Work("p.pvp");
    ASSERT_EQ(writer.WritePackAs(hdp.c_str(), 1), 1);
    ASSERT_EQ(writer.WriteProjectAs(pvp.c_str()), 1);

    ShowPackage package(&sink);
    ASSERT_EQ(package.ReadPack(hdp.c_str(), 1), 1);
    // Leaves out the project's head definition, which would take the place of the one just read
    // from Anna.hdp. WritePack needs the path that came with that read.
    ASSERT_EQ(package.ReadProject(pvp.c_str(), READ_PROJECT_ALL & ~READ_PROJECT_HEAD_DEFINITION),
              1);
    // Written twice unchanged: the first write's file is the one the second replaces.
    EXPECT_EQ(package.WritePack(1), 1);
    EXPECT_EQ(package.WritePack(1), 1);
    EXPECT_EQ(package.WriteProject(), 1);
    EXPECT_TRUE(sink.reports.empty());

    // The calls are wrapped so that both kinds go through the same steps. They refer to package,
    // which must outlive the array.
    const struct {
        const char* name;
        std::string path;
        std::function<int32_t()> write;
    } cases[] = {
        {"head definition pack", hdp, [&] { return package.WritePack(1); }},
        {"project", pvp, [&] { return package.WriteProject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Another program saves its own version: a new file in its place.
        const std::string theirs = c.path + ".theirs";
        WriteBytes(theirs, {'t', 'h', 'e', 'i', 'r', 's'});
        // Renaming puts a different file under the same path, instead of changing the bytes of the
        // old one.
        ASSERT_EQ(std::rename(theirs.c_str(), c.path.c_str()), 0);
        sink.reports.clear();
        EXPECT_EQ(c.write(), 0);
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].id, IDS_FILE_CHANGED_ON_DISK);
        EXPECT_EQ(sink.reports[0].args, std::vector<std::string>{c.path});
        EXPECT_EQ(ReadBytes(c.path), (Bytes{'t', 'h', 'e', 'i', 'r', 's'}));
    }
    EXPECT_EQ(Entries(work_).size(), 2u) << "a temporary file was left beside the target";

    // Chosen anew by its name, the file is replaced.
    EXPECT_EQ(package.WritePackAs(hdp.c_str(), 1), 1);
    ShowPackage reread;
    ASSERT_EQ(reread.ReadPack(hdp.c_str(), 1), 1);
    FileInfoBlock back{};
    reread.GetHeadDefinitionFileInfo(&back);
    EXPECT_STREQ(back.author, "ours");
}

// A show file the user keeps as a link is written where the link points,
// the link kept; the file-changed check looks at that file.
TEST_F(ShowPackageWrite, AFileReadThroughALinkIsWrittenWhereItPoints) {
    FileInfoBlock info{};
    std::strcpy(info.author, "first");
    ShowPackage writer;
    writer.SetHeadDefinitionFileInfo(&info);
    writer.SetProjectFileInfo(&info);
    std::filesystem::create_directory(Work("shows"));
    const std::string hdp = Work("shows/Anna.hdp"), pvp = Work("shows/p.pvp");
    ASSERT_EQ(writer.WritePackAs(hdp.c_str(), 1), 1);
    ASSERT_EQ(writer.WriteProjectAs(pvp.c_str()), 1);

    const struct {
        const char* name;
        std::string file;
        std::string link;
        bool pack;
    } cases[] = {
        {"head definition pack", hdp, Work("Anna.hdp"), true},
        {"project", pvp, Work("p.pvp"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link's target is relative and so resolves from the link's own folder, not from the
        // current directory.
        ASSERT_EQ(symlink(("shows/" + std::filesystem::path(c.file).filename().string()).c_str(), c.link.c_str()), 0);
        RecordingSink sink;
        ShowPackage package(&sink);
        ASSERT_EQ(c.pack ? package.ReadPack(c.link.c_str(), 1)
                         : package.ReadProject(c.link.c_str(), READ_PROJECT_ALL & ~READ_PROJECT_HEAD_DEFINITION),
                  1);
        std::strcpy(info.author, "second");
        c.pack ? package.SetHeadDefinitionFileInfo(&info) : package.SetProjectFileInfo(&info);
        const auto write = [&] { return c.pack ? package.WritePack(1) : package.WriteProject(); };
        EXPECT_EQ(write(), 1);
        EXPECT_EQ(write(), 1);  // the first write's file is the one the second replaces
        EXPECT_TRUE(sink.reports.empty());
        // Renaming a finished file onto the link's path would have replaced the link itself, so
        // the write has to find the target first.
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        ShowPackage reread;
        // Reads by the real path, which shows that the new content went there.
        ASSERT_EQ(c.pack ? reread.ReadPack(c.file.c_str(), 1) : reread.ReadProject(c.file.c_str(), READ_PROJECT_ALL), 1);
        FileInfoBlock back{};
        c.pack ? reread.GetHeadDefinitionFileInfo(&back) : reread.GetProjectFileInfo(&back);
        EXPECT_STREQ(back.author, "second");

        // Another program saves its own version where the link points.
        WriteBytes(c.file + ".theirs", {'t'});
        ASSERT_EQ(std::rename((c.file + ".theirs").c_str(), c.file.c_str()), 0);
        EXPECT_EQ(write(), 0);
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].id, IDS_FILE_CHANGED_ON_DISK);
        EXPECT_EQ(ReadBytes(c.file), Bytes{'t'});
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    }
    // Leftovers are looked for in the folder of the real files, which should hold just Anna.hdp
    // and p.pvp.
    EXPECT_EQ(Entries(Work("shows")).size(), 2u) << "a temporary file was left beside the target";
}

// A link that another user left in a folder everyone may write to (/tmp) is
// not written through, and the sink is told which link it was.
TEST_F(ShowPackageWrite, ALinkAnotherUserLeftInASharedFolderIsNotWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user can only be made as root";
    const std::string shared = Work("shared"), file = Work("mine.hdp"), link = shared + "/Anna.hdp";
    WriteBytes(file, {'m'});
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    // The mode given to mkdir is filtered by the umask, so the sticky and world-writable bits are
    // set in a second step.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    // Unlike chown, lchown changes the link itself and not the file it names. The id only has to
    // differ from the user running the test, which is root here.
    ASSERT_EQ(lchown(link.c_str(), 4243, 4243), 0);
    RecordingSink sink;
    ShowPackage package(&sink);
    EXPECT_EQ(package.WritePackAs(link.c_str(), 1), 0);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].id, IDS_LINK_NOT_FOLLOWED);
    EXPECT_EQ(sink.reports[0].args, (std::vector<std::string>{link, link}));
    EXPECT_EQ(ReadBytes(file), Bytes{'m'});
}

// The package's temporary files (its parts while a project is written, the
// chunks a read extracts) never follow a link: one in a temporary file's
// place is refused, and what it names is left as it was.
TEST_F(ShowPackageWrite, TemporaryFilesAreNeverWrittenThroughALink) {
    const std::string other = Work("other"), temporary = tmp_ + "/~hd1234.tmp";
    WriteBytes(other, {'o'});
    ASSERT_EQ(symlink(other.c_str(), temporary.c_str()), 0);
    // Covers both ways of creating the file, with a new PackFile each time.
    for (const bool extracted : {false, true}) {
        PackFile file;
        EXPECT_FALSE(extracted ? file.CreateTempWrite(temporary.c_str()) : file.CreateWrite(temporary.c_str()));
        // Opening through the link and truncating would have emptied this file.
        EXPECT_EQ(ReadBytes(other), Bytes{'o'});
    }
}

TEST_F(ShowPackageWrite, PathsTooLongAreRefusedNotCut) {
    RecordingSink sink;
    ShowPackage package(&sink);
    std::string longest = work_ + "/";
    // Pads the name so that the whole path has kMaxPath - 1 characters, the most that fits with
    // its NUL. The 4 is the length of the extension.
    longest += std::string(kMaxPath - 1 - longest.size() - 4, 'p') + ".hdp";
    ASSERT_EQ(longest.size(), static_cast<size_t>(kMaxPath - 1));
    ASSERT_EQ(package.WritePackAs(longest.c_str(), 1), 1);
    char path[kMaxPath];
    package.GetHeadDefinitionPath(path, sizeof path);
    EXPECT_EQ(path, longest);

    // One character too many. Cut to fit, it would be the valid path again, so a write would
    // replace that file and ReadPack would succeed.
    std::string tooLong = longest + "x";
    EXPECT_EQ(package.WritePackAs(tooLong.c_str(), 1), 0);
    EXPECT_EQ(package.WriteProjectAs(tooLong.c_str()), 0);
    EXPECT_EQ(package.ReadPack(tooLong.c_str(), 1), 0);
    EXPECT_EQ(package.ReadProject(tooLong.c_str(), READ_PROJECT_ALL), 0);
    // One report for each of the four refused calls.
    EXPECT_EQ(sink.reports.size(), 4u);
    package.GetHeadDefinitionPath(path, sizeof path);
    // A refused path does not replace the one in use.
    EXPECT_EQ(path, longest);
    package.GetProjectPath(path, sizeof path);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(Entries(work_).size(), 1u);
}

TEST_F(ShowPackageWrite, OwnedFilesAreDeletedWithTheirElement) {
    // Two files that differ in who owns them: this one is set with false, the next with true.
    std::string toolFile = Source("tool.jpg", {1});
    std::string ownedFile = Source("owned.jpg", {2});
    {
        ShowPackage package;
        ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
        char speech[kMaxPath];
        package.GetElementPath(speech, sizeof speech, ELEM_SPEECH, 0);
        ASSERT_TRUE(std::filesystem::exists(speech));

        package.ResetHeadAnimation();
        // Files extracted by a read belong to the package, and the reset deletes them at once
        // instead of leaving them to the destructor.
        EXPECT_FALSE(std::filesystem::exists(speech));
        EXPECT_TRUE(TmpEntries().empty());
        EXPECT_STREQ(package.GetSpeechName(), "hello.wav") << "resets keep the info records";

        ASSERT_EQ(package.ReadPack(GoldenPath("sample.hdp").c_str(), 1), 1);
        char mesh[kMaxPath];
        package.GetElementPath(mesh, sizeof mesh, ELEM_MESH, 0);
        // Passing true hands the file over, so it is deleted along with the package.
        ASSERT_EQ(package.SetElementPath(ownedFile.c_str(), ELEM_MESH, true), 1);
        EXPECT_FALSE(std::filesystem::exists(mesh)) << "a replaced element is deleted";
        ASSERT_EQ(package.SetElementPath(toolFile.c_str(), ELEM_FACE_MASK, false), 1);
        // A file that is not there is refused, and the slot reads as empty afterwards.
        EXPECT_EQ(package.SetElementPath(Work("absent").c_str(), ELEM_TOP_TEETH, false), 0);
        char teeth[kMaxPath];
        package.GetElementPath(teeth, sizeof teeth, ELEM_TOP_TEETH, 0);
        EXPECT_STREQ(teeth, "");
    }
    // The destructor has run: extracted and handed-over files are gone, while the caller's own
    // file remains.
    EXPECT_TRUE(TmpEntries().empty());
    EXPECT_FALSE(std::filesystem::exists(ownedFile));
    EXPECT_TRUE(std::filesystem::exists(toolFile));
}
