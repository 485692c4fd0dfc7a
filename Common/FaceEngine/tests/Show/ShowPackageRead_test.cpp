/*
 * Checks how ShowPackage reads packs and projects, using golden sample files and byte buffers
 * assembled in memory. The builders append little-endian tags and sizes to a byte vector, the
 * fixture saves it in the work folder, and the package extracts elements into a separate temporary
 * folder that the tests can list. Two rules recur: a read that fails leaves the package as it was,
 * shown by comparing a Snapshot from before the call with one from after, and extracted files do
 * not outlive their package, shown by listing the temporary folder after an inner scope has ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ShowPackage.h"
#include "ShowTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Slots that hold a single element, so index 0 reaches them. Backgrounds and audio clips are lists
// and are walked by index instead.
const int32_t kAllSlots[] = {ELEM_MESH,         ELEM_FACE_TEXTURE,     ELEM_FACE_MASK,
                             ELEM_TOP_TEETH,    ELEM_BOTTOM_TEETH,     ELEM_SPEECH,
                             ELEM_VISEME_TRACK, ELEM_EXPRESSION_TRACK, ELEM_MOTION_TRACK,
                             ELEM_ACTION_TRACK, ELEM_SOUND_CLIP_TRACK};

// Call this with known slots only. For an unknown one GetElementPath leaves the start of the
// buffer unwritten, as the lookup test below shows with slot 4, and this local buffer is not
// initialised. An empty slot or an index outside a list gives an empty string.
std::string ElementPath(const ShowPackage& package, int32_t slot, int32_t index = 0) {
    char buffer[kMaxPath];
    package.GetElementPath(buffer, sizeof buffer, slot, index);
    return buffer;
}

// Joins the fields with a bar, so that one comparison covers the whole block and text that slipped
// into a neighbouring field still shows as a difference.
std::string FileText(const FileInfoBlock& b) {
    return std::to_string(b.categoryId) + "|" + b.category + "|" + b.author + "|" + b.company +
           "|" + b.title + "|" + b.keyword + "|" + b.comment;
}

// Everything a caller can observe, to show that a failed read changed nothing.
std::string Snapshot(const ShowPackage& package) {
    char path[kMaxPath];
    // Paths are collected, not file contents, so tests that care about the files look at the
    // temporary folder as well.
    std::string s;
    package.GetProjectPath(path, sizeof path);
    s += std::string(path) + "\n";
    package.GetHeadDefinitionPath(path, sizeof path);
    s += std::string(path) + "\n";
    package.GetHeadAnimationPath(path, sizeof path);
    s += std::string(path) + "\n";
    for (int32_t slot : kAllSlots) {
        // The line break keeps an empty slot visible: a path that moved from one slot to the next
        // changes the text.
        s += ElementPath(package, slot) + "\n";
    }
    // Goes one past the last list index, which must give an empty path.
    for (int32_t i = 0; i <= kMaxListEntries; ++i) {
        s += ElementPath(package, ELEM_BACKGROUND, i) + ElementPath(package, ELEM_AUDIO_CLIP, i);
    }
    FileInfoBlock block;
    package.GetProjectFileInfo(&block);
    s += FileText(block);
    package.GetHeadDefinitionFileInfo(&block);
    s += FileText(block);
    package.GetHeadAnimationFileInfo(&block);
    s += FileText(block);
    s += std::string(package.GetHeadDefinitionName()) + package.GetHeadAnimationName() +
         package.GetFaceTextureName() + package.GetFaceMaskName() + package.GetSpeechName();
    s += std::to_string(package.GetAnimationFlag0()) + std::to_string(package.GetAnimationFlag6());
    return s;
}

// Small builders for files the golden set does not cover.
void Put32(Bytes& b, uint32_t v) {
    // Lowest byte first: 1076, which is 0x434, becomes 34 04 00 00. The cast keeps the low eight
    // bits of each shifted value.
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A record takes 8 bytes more than its data, because the size counts the data alone: a 256-byte
// name fills 264.
void PutRecord(Bytes& b, uint32_t tag, const Bytes& data) {
    Put32(b, tag);
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

// Same layout as a record, but the tag is four characters copied without a terminating NUL, so the
// string must hold at least four.
void PutChunk(Bytes& b, const char* tag, const Bytes& data) {
    b.insert(b.end(), tag, tag + 4);
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

// The magic array is copied whole, 42 bytes for a head animation pack, and is followed by version
// 9 in two bytes, low byte first.
Bytes HapHeader() {
    Bytes b(kHeadAnimationMagic, kHeadAnimationMagic + sizeof kHeadAnimationMagic);
    b.push_back(9);
    b.push_back(0);
    return b;
}

// The three info records with zeroed data: an empty speech name, flags of 0 and a blank info
// block. Appended to HapHeader they make a valid pack without elements.
Bytes HapRecords() {
    Bytes b;
    PutRecord(b, INFO_HAP_SPEECH_NAME, Bytes(256, 0));
    PutRecord(b, INFO_HAP_FLAGS, Bytes(28, 0));
    PutRecord(b, INFO_HAP_FILE, Bytes(548, 0));
    return b;
}

// Offset of the first element chunk of the golden head animation pack.
constexpr size_t kHapElements = 42 + 2 + (8 + 256) + (8 + 28) + (8 + 548);
// 43 + 2 + 520 + 12 + 556 = 1133 for the head definition pack, against 900 for the head animation
// pack. Each bracket is one info record, its 8-byte header first.
constexpr size_t kHdpElements = 43 + 2 + (8 + 512) + (8 + 4) + (8 + 548);

// Inputs go to the work folder, which TmpEntries does not list, so what it lists in these tests
// was written by the package.
class ShowPackageRead : public TempFolderTest {
protected:
    std::string Put(const std::string& name, const Bytes& bytes) {
        std::string path = Work(name);
        WriteBytes(path, bytes);
        return path;
    }
    // With position 0, rfind can only match at the start, which makes it a prefix test.
    size_t TmpCount(const std::string& prefix) const {
        auto names = TmpEntries();
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    }
};

}  // namespace

TEST_F(ShowPackageRead, HeadAnimationPackFillsSlotsListsAndInfo) {
    RecordingSink sink;
    ShowPackage package(&sink);
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
    EXPECT_TRUE(sink.reports.empty());

    struct Expect {
        int32_t slot;
        const char* prefix;
        size_t size;
        const char* label;  // the element's first bytes
    };
    // Sizes and leading text belong to the golden file, so these rows have to change with it.
    const Expect expected[] = {
        {ELEM_SPEECH, "~wv", 56, "RIFF"},
        {ELEM_VISEME_TRACK, "~vs", 24, "visemes"},
        {ELEM_EXPRESSION_TRACK, "~ex", 19, "expressions"},
        {ELEM_MOTION_TRACK, "~mt", 12, "motion"},
        {ELEM_ACTION_TRACK, "~ac", 33, "actions"},
        {ELEM_SOUND_CLIP_TRACK, "~ai", 16, "clips"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.prefix);
        std::string path = ElementPath(package, e.slot);
        // Each kind of element has its own file name prefix, and the file lies directly in the
        // temporary folder.
        EXPECT_EQ(path.rfind(tmp_ + "/" + e.prefix, 0), 0u) << path;
        Bytes content = ReadBytes(path);
        EXPECT_EQ(content.size(), e.size);
        EXPECT_EQ(std::string(content.begin(), content.begin() + strlen(e.label)), e.label);
    }
    // These slots belong to head definition packs, so a head animation pack leaves them empty.
    for (int32_t slot : {ELEM_MESH, ELEM_FACE_TEXTURE, ELEM_FACE_MASK}) {
        EXPECT_EQ(ElementPath(package, slot), "");
    }

    EXPECT_STREQ(package.GetSpeechName(), "hello.wav");
    const int32_t flags[] = {package.GetAnimationFlag0(), package.GetAnimationFlag1(),
                             package.GetAnimationFlag2(), package.GetAnimationFlag3(),
                             package.GetAnimationFlag4(), package.GetAnimationFlag5(),
                             package.GetAnimationFlag6()};
    // Seven 32-bit flags make up the 28-byte record. The mixed pattern would expose a read shifted
    // by one flag.
    EXPECT_EQ(std::vector<int32_t>(flags, flags + 7), (std::vector<int32_t>{1, 0, 1, 1, 0, 0, 1}));
    FileInfoBlock block;
    // A null target is refused with 0.
    EXPECT_EQ(package.GetHeadAnimationFileInfo(nullptr), 0);
    ASSERT_EQ(package.GetHeadAnimationFileInfo(&block), 1);
    EXPECT_EQ(FileText(block),
              "5|Greeting|Bo Builder|Acme Shows|Sample show|hello wave|"
              "A head animation pack for the tests.");
    char path[kMaxPath];
    package.GetHeadAnimationPath(path, sizeof path);
    EXPECT_EQ(path, GoldenPath("sample.hap"));
}

// The golden pack holds two backgrounds and two clips. Sea is the second background and bell the
// first clip, whatever the letter case of the query.
TEST_F(ShowPackageRead, BackgroundsAndClipsAreFoundByNameIgnoringCase) {
    ShowPackage package;
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
    char buffer[kMaxPath];
    ASSERT_EQ(package.FindBackgroundPath(buffer, sizeof buffer, "sea"), 1);
    EXPECT_EQ(buffer, ElementPath(package, ELEM_BACKGROUND, 1));
    Bytes sea = ReadBytes(buffer);
    // The name is in bytes 2 to 4 of the image data, which ties the path to the right content and
    // not just to the right index.
    EXPECT_EQ(std::string(sea.begin() + 2, sea.begin() + 5), "sea");
    ASSERT_EQ(package.FindAudioClipPath(buffer, sizeof buffer, "BELL"), 1);
    EXPECT_EQ(buffer, ElementPath(package, ELEM_AUDIO_CLIP, 0));

    // Misses: the background lookup empties the buffer, the clip lookup leaves it.
    strcpy(buffer, "untouched");
    EXPECT_EQ(package.FindBackgroundPath(buffer, sizeof buffer, "Moon"), 0);
    EXPECT_STREQ(buffer, "");
    strcpy(buffer, "untouched");
    EXPECT_EQ(package.FindAudioClipPath(buffer, sizeof buffer, "Gong"), 0);
    EXPECT_STREQ(buffer, "untouched");

    // Index equal to the count, and a slot that names nothing.
    EXPECT_EQ(ElementPath(package, ELEM_BACKGROUND, 2), "");
    EXPECT_EQ(ElementPath(package, ELEM_AUDIO_CLIP, -1), "");
    // Filling the buffer first shows what an unknown slot touches: the start keeps its x, while
    // the last byte becomes NUL so that the buffer still ends as a string.
    memset(buffer, 'x', sizeof buffer);
    package.GetElementPath(buffer, sizeof buffer, 4, 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(buffer[sizeof buffer - 1], '\0');
    EXPECT_EQ(ElementPath(package, ELEM_BACKGROUND, 0).rfind(tmp_ + "/~bg", 0), 0u);
    EXPECT_EQ(ElementPath(package, ELEM_AUDIO_CLIP, 1).rfind(tmp_ + "/~au", 0), 0u);
}

// Reading and writing must be exact inverses for these files, so record order, chunk order and the
// bytes behind a text's NUL all have to survive the trip.
TEST_F(ShowPackageRead, GoldenFilesWriteBackByteForByte) {
    struct Case {
        const char* name;
        int kind;  // 0 project, 1 head definition, 2 head animation
    };
    for (const Case& c : {Case{"sample.pvp", 0}, Case{"sample.hdp", 1}, Case{"sample.hap", 2}}) {
        SCOPED_TRACE(c.name);
        std::string out = Work(std::string("copy_") + c.name);
        {
            // The inner scope ends the package's life before the last checks, since its destructor
            // deletes the extracted files.
            RecordingSink sink;
            ShowPackage package(&sink);
            if (c.kind == 0) {
                ASSERT_EQ(package.ReadProject(GoldenPath(c.name).c_str(), READ_PROJECT_ALL), 1);
                ASSERT_EQ(package.WriteProjectAs(out.c_str()), 1);
            } else {
                // The second argument picks the kind of pack: nonzero for a head definition, 0 for
                // a head animation.
                ASSERT_EQ(package.ReadPack(GoldenPath(c.name).c_str(), c.kind == 1), 1);
                ASSERT_EQ(package.WritePackAs(out.c_str(), c.kind == 1), 1);
            }
            EXPECT_TRUE(sink.reports.empty());
            // Files must exist while the package lives, or finding the folder empty after the
            // scope would prove nothing.
            EXPECT_FALSE(TmpEntries().empty());
        }
        EXPECT_EQ(ReadBytes(out), ReadBytes(GoldenPath(c.name)));
        EXPECT_TRUE(TmpEntries().empty()) << "extracted files outlive the package";
    }
}

TEST_F(ShowPackageRead, ProjectFlagsChooseWhatIsRead) {
    ShowPackage package;
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
    // Kept for comparison: the path must be the same after the info-only read and must differ once
    // the full read has replaced the speech.
    std::string speech = ElementPath(package, ELEM_SPEECH);

    // Flag 1: the project's info only; the elements stay as they were.
    ASSERT_EQ(package.ReadProject(GoldenPath("sample.pvp").c_str(), READ_PROJECT_INFO), 1);
    // The pack names come from the project's info records, so this read sets them without taking
    // in the packs inside.
    EXPECT_STREQ(package.GetHeadDefinitionName(), "Sample head");
    EXPECT_STREQ(package.GetHeadAnimationName(), "Sample show");
    FileInfoBlock block;
    package.GetProjectFileInfo(&block);
    EXPECT_STREQ(block.title, "Sample project");
    EXPECT_EQ(ElementPath(package, ELEM_SPEECH), speech);
    EXPECT_EQ(ElementPath(package, ELEM_MESH), "");

    // Flag 7: everything, with no pack path pointing at the project's temporary files.
    ASSERT_EQ(package.ReadProject(GoldenPath("sample.pvp").c_str(), READ_PROJECT_ALL), 1);
    EXPECT_NE(ElementPath(package, ELEM_MESH), "");
    EXPECT_NE(ElementPath(package, ELEM_SPEECH), speech);
    EXPECT_STREQ(package.GetFaceMaskName(), "mask.jpg");
    char path[kMaxPath];
    package.GetProjectPath(path, sizeof path);
    EXPECT_EQ(path, GoldenPath("sample.pvp"));
    package.GetHeadAnimationPath(path, sizeof path);
    // The head animation came from inside the project, so it has no file of its own that a later
    // write could go back to.
    EXPECT_STREQ(path, "");
    // The counts are unsigned, so a sum of 0 means that each is 0: the intermediate files a
    // project is unpacked into are gone when the read returns.
    EXPECT_EQ(TmpCount("~nf") + TmpCount("~hd") + TmpCount("~ha"), 0u);
}

TEST_F(ShowPackageRead, ProjectWithoutHeadAnimationReadsOnlyWhatItHas) {
    Bytes pvp = ReadBytes(GoldenPath("sample.pvp"));
    Bytes hap = ReadBytes(GoldenPath("sample.hap"));
    // Chunk 17 is the head animation pack followed by the 4-byte end tag.
    Bytes cut(pvp.begin(), pvp.end() - 4 - 8 - static_cast<long>(hap.size()));
    // The cut removed the old end tag together with the chunk, so a new one has to close the
    // project. Without it the read would fail for another reason.
    Put32(cut, PROJECT_CHUNK_END);
    std::string path = Put("no17.pvp", cut);

    RecordingSink sink;
    ShowPackage package(&sink);
    std::string before = Snapshot(package);
    EXPECT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_ALL), 0);
    // A missing pack chunk is reported as a bad magic. The other two parts are present, yet
    // nothing of them is kept, as the snapshot shows.
    EXPECT_EQ(sink.Ids(), std::vector<int32_t>{IDS_PACK_BAD_MAGIC});
    EXPECT_EQ(Snapshot(package), before);
    EXPECT_TRUE(TmpEntries().empty());

    // The same file can be read when the flags leave out the missing part.
    ASSERT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_INFO | READ_PROJECT_HEAD_DEFINITION),
              1);
    EXPECT_NE(ElementPath(package, ELEM_MESH), "");
    EXPECT_STREQ(package.GetHeadDefinitionName(), "Sample head");
}

TEST_F(ShowPackageRead, RepeatedProjectChunkReplacesTheEarlierOne) {
    Bytes pvp = ReadBytes(GoldenPath("sample.pvp"));
    // Offset 1121, where the head definition chunk starts: 37 bytes of magic and version, then the
    // info chunk with its 8-byte header and 1076 bytes of data.
    const size_t hdpChunk = 37 + 8 + 1076;
    Bytes twice(pvp.begin(), pvp.begin() + hdpChunk);
    Put32(twice, PROJECT_CHUNK_HDP);
    Put32(twice, 5);
    twice.insert(twice.end(), {'j', 'u', 'n', 'k', '!'});  // no pack: read alone it fails
    // The golden chunk comes second and must win. Keeping the first, or joining both, would give
    // the reader a pack that starts with junk.
    twice.insert(twice.end(), pvp.begin() + hdpChunk, pvp.end());
    ShowPackage package;
    ASSERT_EQ(package.ReadProject(Put("twice.pvp", twice).c_str(), READ_PROJECT_ALL), 1);
    EXPECT_EQ(ReadBytes(ElementPath(package, ELEM_MESH)).size(), 41u);
}

TEST_F(ShowPackageRead, BackgroundsOfAHeadDefinitionPackJoinTheList) {
    Bytes hdp = ReadBytes(GoldenPath("sample.hdp"));
    // A name chunk comes before the image it names, and its text carries a terminating NUL.
    PutChunk(hdp, "BGDN", {'H', 'i', 'l', 'l', 0});
    PutChunk(hdp, "BGRJ", {1, 2, 3});
    ShowPackage package;
    // This pack supplies list entries 0 and 1, so the new background lands at index 2.
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
    ASSERT_EQ(package.ReadPack(Put("hill.hdp", hdp).c_str(), 1), 1);
    char path[kMaxPath];
    ASSERT_EQ(package.FindBackgroundPath(path, sizeof path, "hill"), 1);
    EXPECT_EQ(path, ElementPath(package, ELEM_BACKGROUND, 2));
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
    // Entries of the first pack are still found: reading a head definition adds to the list and
    // leaves the speech alone too.
    EXPECT_EQ(package.FindBackgroundPath(path, sizeof path, "Sky"), 1);
    EXPECT_NE(ElementPath(package, ELEM_SPEECH), "");

    // The head definition pack written back carries no backgrounds.
    std::string out = Work("out.hdp");
    ASSERT_EQ(package.WritePackAs(out.c_str(), 1), 1);
    EXPECT_EQ(ReadBytes(out), ReadBytes(GoldenPath("sample.hdp")));
}

TEST_F(ShowPackageRead, ProjectInfoThatCannotBeReadFailsTheRead) {
    Bytes pvp = ReadBytes(GoldenPath("sample.pvp"));
    // Drop chunk 32 (the info records block): "~nf" stays empty.
    Bytes noInfo(pvp.begin(), pvp.begin() + 37);
    // Continues at offset 1121, past the 1084 bytes of the info chunk, so both packs stay intact.
    noInfo.insert(noInfo.end(), pvp.begin() + 37 + 8 + 1076, pvp.end());
    std::string path = Put("noinfo.pvp", noInfo);

    RecordingSink sink;
    ShowPackage package(&sink);
    // Loads a head definition first so that there is content to lose.
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hdp").c_str(), 1), 1);
    std::string before = Snapshot(package);
    EXPECT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_INFO), 0);
    // A missing info chunk counts as a file error, unlike a missing pack, which is reported by its
    // magic.
    EXPECT_EQ(sink.Ids(), std::vector<int32_t>{kFileErrorId});
    EXPECT_EQ(Snapshot(package), before);
    EXPECT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_ALL), 0);
    EXPECT_EQ(Snapshot(package), before);
    // The info is needed only when the flags ask for it.
    EXPECT_EQ(package.ReadProject(path.c_str(), READ_PROJECT_HEAD_DEFINITION), 1);
}

TEST_F(ShowPackageRead, MalformedFilesAreRefusedAndChangeNothing) {
    const Bytes pvp = ReadBytes(GoldenPath("sample.pvp"));
    const Bytes hdp = ReadBytes(GoldenPath("sample.hdp"));
    const Bytes hap = ReadBytes(GoldenPath("sample.hap"));
    // These helpers take their buffer by value, so the golden bytes stay unchanged for the next
    // case.
    auto with = [](Bytes b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    auto appended = [](Bytes b, const char* tag, size_t size) {
        PutChunk(b, tag, Bytes(size, 1));
        return b;
    };
    auto cutEnd = [](Bytes b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    // Puts chunk 18 with size 0 ahead of a fresh end tag, where chunks are still being read.
    Bytes extraProjectChunk = cutEnd(pvp, 4);
    Put32(extraProjectChunk, 18);
    Put32(extraProjectChunk, 0);
    Put32(extraProjectChunk, PROJECT_CHUNK_END);
    Bytes longProjectChunk = pvp;
    // Adds 0x10 to each of the two low size bytes: 0x0434 becomes 0x1444, so 1076 turns into 5188.
    longProjectChunk[37 + 4] += 0x10;  // chunk 32 claims about 4 KiB more than it holds
    longProjectChunk[37 + 5] += 0x10;
    // The header promises 8 bytes and 7 follow.
    Bytes shortElement = appended(hap, "VISM", 8);
    shortElement.resize(shortElement.size() - 1);
    // A pack may end between chunks but not inside a tag.
    Bytes partialTag = hdp;
    partialTag.insert(partialTag.end(), {'M', 'E'});
    Bytes missingRecords(hdp.begin(), hdp.begin() + 43 + 2);  // magic and version only

    struct Case {
        const char* name;
        Bytes bytes;
        int kind;  // 0 project, 1 head definition, 2 head animation
        std::vector<int32_t> ids;
        std::vector<std::string> args;  // checked when not empty
    };
    // Each row spoils one thing, so the report can be traced to it. The version rows expect the
    // version found, 10, and the supported one, 9.
    const Case cases[] = {
        {"project version 10", with(pvp, 35, 10), 0, {IDS_FILE_VERSION_NEWER}, {"10", "9"}},
        {"pack version 10", with(hap, 42, 10), 2, {IDS_FILE_VERSION_NEWER}, {"10", "9"}},
        {"project magic", with(pvp, 10, 'x'), 0, {IDS_PROJECT_BAD_MAGIC}, {}},
        {"pack magic", with(hdp, 42, 'x'), 1, {IDS_PACK_BAD_MAGIC}, {}},
        {"animation pack read as definition", hap, 1, {IDS_PACK_BAD_MAGIC}, {}},
        {"SPCW in a head definition pack", appended(hdp, "SPCW", 4), 1, {IDS_PACK_BAD_CHUNK}, {}},
        {"unknown element tag", appended(hap, "ZZZZ", 4), 2, {IDS_PACK_BAD_CHUNK}, {}},
        {"unknown project chunk", extraProjectChunk, 0, {IDS_PACK_BAD_CHUNK}, {}},
        {"element ending early", shortElement, 2, {kFileErrorId}, {}},
        {"project chunk ending early", longProjectChunk, 0, {kFileErrorId}, {}},
        {"element tag cut short", partialTag, 1, {kFileErrorId}, {}},
        {"project without end tag", cutEnd(pvp, 4), 0, {kFileErrorId}, {}},
        {"pack without info records", missingRecords, 1, {kFileErrorId}, {}},
    };

    RecordingSink sink;
    ShowPackage package(&sink);
    // Loads a whole project before the bad reads begin, so that a lost or replaced element would
    // show.
    ASSERT_EQ(package.ReadProject(GoldenPath("sample.pvp").c_str(), READ_PROJECT_ALL), 1);
    const std::string before = Snapshot(package);
    const std::vector<std::string> tmpBefore = TmpEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.reports.clear();
        std::string path = Put("bad.bin", c.bytes);
        int32_t result = c.kind == 0 ? package.ReadProject(path.c_str(), READ_PROJECT_ALL)
                                     : package.ReadPack(path.c_str(), c.kind == 1);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sink.Ids(), c.ids);
        // EXPECT_EQ does not stop the test, so the list may be empty here and must be checked
        // before its first entry is used.
        if (!c.args.empty() && !sink.reports.empty()) {
            EXPECT_EQ(sink.reports[0].args, c.args);
        }
        EXPECT_EQ(Snapshot(package), before);
        // A higher count would mean files left behind by the failed read, a lower one files lost
        // by the package.
        EXPECT_EQ(TmpEntries().size(), tmpBefore.size());
    }
    // A magic error names the file.
    sink.reports.clear();
    std::string path = Put("bad.pvp", with(pvp, 0, 'x'));
    package.ReadProject(path.c_str(), READ_PROJECT_ALL);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].args, std::vector<std::string>{path});
}

TEST_F(ShowPackageRead, InfoRecordsAreBoundedByTheirFields) {
    Bytes bytes = HapHeader();
    // 44 bytes more than the 256-byte field. The reader has to skip them, or it would take the
    // next record's tag from inside this one.
    Bytes longName(300, 0);
    memcpy(longName.data(), "long", 4);
    longName[280] = 'Z';  // beyond the field: skipped
    PutRecord(bytes, INFO_HAP_SPEECH_NAME, longName);
    Bytes twoFlags = {5, 0, 0, 0, 6, 0, 0, 0};  // under-long: flags 2-6 stay as they were
    PutRecord(bytes, INFO_HAP_FLAGS, twoFlags);
    Bytes block(548, 'A');  // no NUL in any text field
    // The category id is little-endian, so these four bytes read as 1.
    block[0] = 1;
    block[1] = block[2] = block[3] = 0;
    PutRecord(bytes, INFO_HAP_FILE, block);
    PutChunk(bytes, "VISM", Bytes(3, 9));
    std::string path = Put("fields.hap", bytes);

    ShowPackage package;
    // Gives flags 2 to 6 known values before the short record arrives.
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
    ASSERT_EQ(package.ReadPack(path.c_str(), 0), 1);
    EXPECT_STREQ(package.GetSpeechName(), "long");
    EXPECT_EQ(package.GetAnimationFlag0(), 5);
    EXPECT_EQ(package.GetAnimationFlag1(), 6);
    EXPECT_EQ(package.GetAnimationFlag2(), 1);  // from the golden pack
    EXPECT_EQ(package.GetAnimationFlag6(), 1);
    FileInfoBlock info;
    package.GetHeadAnimationFileInfo(&info);
    EXPECT_EQ(info.categoryId, 1);
    // One byte of each field goes to the NUL: 32 bytes keep 31 characters and 256 keep 255.
    EXPECT_EQ(std::string(info.category), std::string(31, 'A'));
    EXPECT_EQ(std::string(info.comment), std::string(255, 'A'));
    EXPECT_EQ(ReadBytes(ElementPath(package, ELEM_VISEME_TRACK)), Bytes(3, 9));
    // The new pack has no speech, so the golden pack's element is dropped, unlike the flags that
    // its record did not reach.
    EXPECT_EQ(ElementPath(package, ELEM_SPEECH), "");

    // A name record without NUL is cut inside its field.
    Bytes unterminated = HapHeader();
    PutRecord(unterminated, INFO_HAP_SPEECH_NAME, Bytes(256, 'B'));
    // The flags record is left out, and the read still succeeds.
    PutRecord(unterminated, INFO_HAP_FILE, Bytes(548, 0));
    ASSERT_EQ(package.ReadPack(Put("name.hap", unterminated).c_str(), 0), 1);
    EXPECT_EQ(std::string(package.GetSpeechName()), std::string(255, 'B'));
}

TEST_F(ShowPackageRead, PackWithOnlyItsRecordsIsValidAndEmpty) {
    Bytes bytes = HapHeader();
    Bytes records = HapRecords();
    bytes.insert(bytes.end(), records.begin(), records.end());
    ShowPackage package;
    ASSERT_EQ(package.ReadPack(GoldenPath("sample.hap").c_str(), 0), 1);
    // Replaces a full pack, so the empty paths below show that slots and lists are cleared by the
    // read.
    ASSERT_EQ(package.ReadPack(Put("empty.hap", bytes).c_str(), 0), 1);
    for (int32_t slot : kAllSlots) {
        EXPECT_EQ(ElementPath(package, slot), "");
    }
    EXPECT_EQ(ElementPath(package, ELEM_BACKGROUND, 0), "");
    // The zeroed name record overwrites hello.wav.
    EXPECT_STREQ(package.GetSpeechName(), "");
    EXPECT_TRUE(TmpEntries().empty()) << "the replaced pack's files are deleted";
}

TEST_F(ShowPackageRead, ListsKeepTheFirstHundredEntries) {
    Bytes bytes = HapHeader();
    Bytes records = HapRecords();
    bytes.insert(bytes.end(), records.begin(), records.end());
    // Stores one entry more than the list holds. Names repeat after 26, so the checks go by index
    // and by the single data byte, which equals i.
    for (int i = 0; i < 101; ++i) {
        PutChunk(bytes, "BGDN", {static_cast<uint8_t>('a' + i % 26), 0});
        PutChunk(bytes, "BGRJ", {static_cast<uint8_t>(i)});
    }
    PutChunk(bytes, "ADWA", {42});  // a clip without a name chunk
    ShowPackage package;
    ASSERT_EQ(package.ReadPack(Put("many.hap", bytes).c_str(), 0), 1);
    EXPECT_EQ(ReadBytes(ElementPath(package, ELEM_BACKGROUND, 99)), Bytes{99});
    EXPECT_EQ(ElementPath(package, ELEM_BACKGROUND, 100), "");
    // The background at index 100 is passed over without leaving a file.
    EXPECT_EQ(TmpCount("~bg"), 100u);

    // The clip is named by its file name without extension.
    std::string clip = ElementPath(package, ELEM_AUDIO_CLIP, 0);
    // For a path ending in /~au1.ext this gives ~au1.ext and then, with the extension cut off,
    // ~au1.
    std::string name = clip.substr(clip.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    char found[kMaxPath];
    ASSERT_EQ(package.FindAudioClipPath(found, sizeof found, name.c_str()), 1);
    EXPECT_EQ(found, clip);
}

TEST_F(ShowPackageRead, EveryPrefixOfEveryGoldenFileIsReadSafely) {
    // Prefixes of a pack that end between its chunks are whole packs.
    struct Case {
        const char* name;
        int kind;
        size_t elementsStart;
    };
    for (const Case& c : {Case{"sample.pvp", 0, 0}, Case{"sample.hdp", 1, kHdpElements},
                          Case{"sample.hap", 2, kHapElements}}) {
        SCOPED_TRACE(c.name);
        const Bytes golden = ReadBytes(GoldenPath(c.name));
        std::string path = Work("prefix.bin");
        size_t accepted = 0;
        // Stops one byte short of the whole file, so cuts fall inside magic, records, headers and
        // data alike.
        for (size_t n = 0; n < golden.size(); ++n) {
            WriteBytes(path, Bytes(golden.begin(), golden.begin() + static_cast<long>(n)));
            int32_t result;
            {
                ShowPackage package;
                result = c.kind == 0 ? package.ReadProject(path.c_str(), READ_PROJECT_ALL)
                                     : package.ReadPack(path.c_str(), c.kind == 1);
                if (result == 0) {
                    // A failed read must clean up by itself, so the folder is checked while the
                    // package still exists.
                    ASSERT_TRUE(TmpEntries().empty()) << "prefix " << n;
                }
            }
            ASSERT_TRUE(TmpEntries().empty()) << "prefix " << n;
            if (result == 1) {
                // A project needs its end tag, which no shorter prefix has in full, so none may be
                // accepted.
                EXPECT_NE(c.kind, 0) << "prefix " << n;
                EXPECT_GE(n, c.elementsStart);
                ++accepted;
            }
        }
        if (c.kind != 0) {
            // The boundaries are the start of the elements and the end of each chunk but the last.
            // The head animation pack has 14 chunks: six single elements, and a name and a data
            // chunk for each of two backgrounds and two clips.
            EXPECT_EQ(accepted, c.kind == 1 ? 5u : 14u);  // one per chunk boundary
        }
    }
}
