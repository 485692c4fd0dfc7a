// Sparse show files, a few blocks on disk that claim elements of any size:
// what breaks a cap, or would not fit in the temporary folder, is refused
// before anything is copied there.
#include "ShowFileLimits.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShowPackage.h"
#include "ShowTestSupport.h"
#include "TempRoomLimit.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A chunk's header, its data left as a hole of `length` bytes.
struct Hole {
    Bytes header;
    uint64_t length;
};

// Bytes and holes in file order.
class SparseFile {
public:
    SparseFile& Data(const Bytes& bytes) {
        parts_.push_back({bytes, 0});
        return *this;
    }
    SparseFile& Chunk(const char* tag, uint64_t length) {
        Bytes header(tag, tag + 4);
        Put32(header, static_cast<uint32_t>(length));
        parts_.push_back({header, length});
        return *this;
    }
    SparseFile& ProjectChunk(uint32_t tag, uint64_t length) {
        Bytes header;
        Put32(header, tag);
        Put32(header, static_cast<uint32_t>(length));
        parts_.push_back({header, length});
        return *this;
    }
    // A project chunk holding `pack` whole.
    SparseFile& ProjectPack(uint32_t tag, const SparseFile& pack) {
        ProjectChunk(tag, pack.Size()).parts_.back().length = 0;
        parts_.insert(parts_.end(), pack.parts_.begin(), pack.parts_.end());
        return *this;
    }
    uint64_t Size() const {
        uint64_t size = 0;
        for (const Hole& part : parts_)
            size += part.header.size() + part.length;
        return size;
    }
    void Write(const std::string& path) const {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        off_t at = 0;
        for (const Hole& part : parts_) {
            ASSERT_EQ(pwrite(fd, part.header.data(), part.header.size(), at),
                      static_cast<ssize_t>(part.header.size()));
            at += static_cast<off_t>(part.header.size() + part.length);
        }
        ASSERT_EQ(ftruncate(fd, at), 0);
        close(fd);
    }

private:
    std::vector<Hole> parts_;
};

Bytes Magic(const char* magic, size_t size) {
    Bytes b(magic, magic + size);
    b.push_back(9);
    b.push_back(0);
    return b;
}

Bytes Record(uint32_t tag, size_t size) {
    Bytes b;
    Put32(b, tag);
    Put32(b, static_cast<uint32_t>(size));
    b.resize(b.size() + size, 0);
    return b;
}

SparseFile HeadDefinition() {
    return SparseFile()
        .Data(Magic(kHeadDefinitionMagic, sizeof kHeadDefinitionMagic))
        .Data(Record(INFO_HDP_NAMES, 512))
        .Data(Record(INFO_HDP_VALUE, 4))
        .Data(Record(INFO_HDP_FILE, 548));
}

SparseFile HeadAnimation() {
    return SparseFile()
        .Data(Magic(kHeadAnimationMagic, sizeof kHeadAnimationMagic))
        .Data(Record(INFO_HAP_SPEECH_NAME, 256))
        .Data(Record(INFO_HAP_FLAGS, 28))
        .Data(Record(INFO_HAP_FILE, 548));
}

SparseFile Project() {
    return SparseFile()
        .Data(Magic(kProjectMagic, sizeof kProjectMagic))
        .ProjectPack(PROJECT_CHUNK_INFO, SparseFile()
                                             .Data(Record(INFO_PROJECT_NAMES, 512))
                                             .Data(Record(INFO_PROJECT_FILE, 548)));
}

Bytes EndTag() {
    Bytes b;
    Put32(b, PROJECT_CHUNK_END);
    return b;
}

using ShowFileLimits = TempFolderTest;

TEST_F(ShowFileLimits, ACapBrokenIsToldAndNothingIsExtracted) {
    const uint64_t picture = kMaxPictureElementBytes;
    const uint64_t clip = kMaxAudioClipElementBytes;
    const uint64_t clips = kMaxPackElementBytes / clip + 1;
    SparseFile manyClips = HeadAnimation();
    for (uint64_t n = 0; n < clips; ++n)
        manyClips.Chunk("ADWA", clip);
    struct Case {
        const char* name;
        SparseFile file;
        int kind;                       // 0 project, 1 head definition, 2 head animation
        std::vector<std::string> told;  // after the path: what and its size, and the cap
    };
    const Case cases[] = {
        {"face picture",
         HeadDefinition().Chunk("MESH", 480).Chunk("FTXJ", picture + 1),
         1,
         {"FTXJ element", std::to_string(picture + 1), std::to_string(picture)}},
        {"mesh",
         HeadDefinition().Chunk("MESH", kMaxMeshElementBytes + 1),
         1,
         {"MESH element", std::to_string(kMaxMeshElementBytes + 1),
          std::to_string(kMaxMeshElementBytes)}},
        {"speech",
         HeadAnimation().Chunk("SPCW", kMaxSpeechElementBytes + 1),
         2,
         {"SPCW element", std::to_string(kMaxSpeechElementBytes + 1),
          std::to_string(kMaxSpeechElementBytes)}},
        {"sound clip",
         HeadAnimation().Chunk("ADDN", 2).Chunk("ADWA", kMaxAudioClipElementBytes + 1),
         2,
         {"ADWA element", std::to_string(kMaxAudioClipElementBytes + 1),
          std::to_string(kMaxAudioClipElementBytes)}},
        {"track",
         HeadAnimation().Chunk("VISM", kMaxTrackElementBytes + 1),
         2,
         {"VISM element", std::to_string(kMaxTrackElementBytes + 1),
          std::to_string(kMaxTrackElementBytes)}},
        {"sound clips together",
         manyClips,
         2,
         {std::to_string(clips * clip), std::to_string(kMaxPackElementBytes)}},
        {"a project's pack",
         Project().ProjectPack(PROJECT_CHUNK_HDP, HeadDefinition().Chunk("FTXJ", picture + 1)),
         0,
         {"FTXJ element", std::to_string(picture + 1), std::to_string(picture)}},
        {"a project's chunk",
         Project().ProjectChunk(PROJECT_CHUNK_HAP, kMaxProjectPackChunkBytes + 1).Data(EndTag()),
         0,
         {"chunk 17", std::to_string(kMaxProjectPackChunkBytes + 1),
          std::to_string(kMaxProjectPackChunkBytes)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Work("sparse.bin");
        c.file.Write(path);
        RecordingSink sink;
        ShowPackage package(&sink);
        const int32_t read = c.kind == 0 ? package.ReadProject(path.c_str(), READ_PROJECT_ALL)
                                         : package.ReadPack(path.c_str(), c.kind == 1);
        EXPECT_EQ(read, 0);
        EXPECT_TRUE(TmpEntries().empty());
        ASSERT_EQ(sink.reports.size(), 1u);
        std::vector<std::string> told{path};
        told.insert(told.end(), c.told.begin(), c.told.end());
        EXPECT_EQ(sink.reports[0].id,
                  c.told.size() == 2 ? IDS_SHOW_FILE_TOO_LARGE : IDS_SHOW_PART_TOO_LARGE);
        EXPECT_EQ(sink.reports[0].args, told);
    }
}

// The room a file of `bytes` takes on a file system of `block`-byte blocks.
uint64_t InBlocks(uint64_t bytes, uint64_t block) {
    return (bytes + block - 1) / block * block;
}

// Shows as long as people make them are within the caps: three hours of
// speech in the preview format, a quarter of an hour of 48 kHz 16-bit stereo
// in one clip. What refuses them is a temporary folder without the room for
// their files, told with the room they would take there and the room free.
TEST_F(ShowFileLimits, LongShowsAreRefusedOnlyForWantOfTemporaryRoom) {
    constexpr uint64_t kWaveHeader = 44;
    const uint64_t speech = kWaveHeader + uint64_t{3} * 3600 * 16000 * 2;
    const uint64_t clip = kWaveHeader + uint64_t{15} * 60 * 48000 * 2 * 2;
    const SparseFile pack =
        HeadAnimation().Chunk("SPCW", speech).Chunk("ADDN", 2).Chunk("ADWA", clip);
    const SparseFile project =
        Project().ProjectPack(PROJECT_CHUNK_HAP, pack).Data(EndTag());
    struct statvfs folder {};
    ASSERT_EQ(statvfs(tmp_.c_str(), &folder), 0);
    const uint64_t block = folder.f_frsize;
    const uint64_t elements = InBlocks(speech, block) + InBlocks(clip, block);
    // A project's chunks are copied out first; its packs' elements come beside them.
    const uint64_t infoChunk = 8 + 512 + 8 + 548;
    const uint64_t chunks = InBlocks(infoChunk, block) + InBlocks(pack.Size(), block);

    const uint64_t free = 64 * kMebibyte;
    ScopedTempRoomLimit limit(free + block - 1);
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        const std::string path = Work(kind == 0 ? "long.pvp" : "long.hap");
        (kind == 0 ? project : pack).Write(path);
        RecordingSink sink;
        ShowPackage package(&sink);
        const int32_t read = kind == 0 ? package.ReadProject(path.c_str(), READ_PROJECT_ALL)
                                       : package.ReadPack(path.c_str(), 0);
        EXPECT_EQ(read, 0);
        EXPECT_TRUE(TmpEntries().empty());
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].id, IDS_SHOW_NO_TEMP_ROOM);
        const uint64_t need = kind == 0 ? chunks + elements : elements;
        EXPECT_EQ(sink.reports[0].args,
                  (std::vector<std::string>{path, std::to_string(need), tmp_ + "/",
                                            std::to_string(free)}));
    }
}

// A pack whose files take exactly the room free is read; a block less, and
// it is refused. Each file takes whole blocks, an empty one none.
TEST_F(ShowFileLimits, APackIsReadWhenItsFilesFitTheRoomToTheBlock) {
    const SparseFile pack = HeadDefinition().Chunk("MESH", 480).Chunk("FTXJ", 5000).Chunk("MSKJ", 0);
    const std::string path = Work("small.hdp");
    pack.Write(path);
    struct statvfs folder {};
    ASSERT_EQ(statvfs(tmp_.c_str(), &folder), 0);
    const uint64_t need = InBlocks(480, folder.f_frsize) + InBlocks(5000, folder.f_frsize);
    for (uint64_t free : {need, need - 1}) {
        SCOPED_TRACE(free);
        ScopedTempRoomLimit limit(free);
        RecordingSink sink;
        ShowPackage package(&sink);
        EXPECT_EQ(package.ReadPack(path.c_str(), 1), free == need ? 1 : 0);
        EXPECT_EQ(sink.Ids(), free == need ? std::vector<int32_t>{}
                                           : std::vector<int32_t>{IDS_SHOW_NO_TEMP_ROOM});
    }
}

TEST_F(ShowFileLimits, AnElementAtItsCapAndTheHundredAndFirstBackgroundAreRead) {
    // The 101st background is not extracted, so it counts towards nothing.
    SparseFile pack = HeadDefinition().Chunk("BTTJ", kMaxPictureElementBytes);
    for (int i = 0; i < 100; ++i)
        pack.Chunk("BGRJ", 1);
    pack.Chunk("BGRJ", kMaxPackElementBytes);
    const std::string path = Work("cap.hdp");
    pack.Write(path);
    RecordingSink sink;
    ShowPackage package(&sink);
    ASSERT_EQ(package.ReadPack(path.c_str(), 1), 1);
    EXPECT_TRUE(sink.reports.empty());
    char bottom[kMaxPath];
    package.GetElementPath(bottom, sizeof bottom, ELEM_BOTTOM_TEETH, 0);
    EXPECT_EQ(ReadBytes(bottom).size(), kMaxPictureElementBytes);
}

}  // namespace
