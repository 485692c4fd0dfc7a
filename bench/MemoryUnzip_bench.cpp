// Unzipping a stream header's head package in memory against the floor of a
// bare raw inflate of the same member into a buffer of its known size. The
// package is the default head's mesh with its face, mask and background
// pictures, as a chunk list in one deflated member.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "MemoryUnzip.h"

namespace {

// The fixed parts of the three ZIP records, without the names that follow two of them; with a
// four-byte name the archive is 106 bytes longer than its deflated data.
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kEndRecordSize = 22;
const char kMemberName[] = "head";
// sizeof counts the terminating zero, which a ZIP name doesn't carry: 5 - 1 = 4.
constexpr uint32_t kMemberNameSize = sizeof kMemberName - 1;

// A file that can't be opened ends the program, so no row is ever measured on a package with a
// chunk missing.
std::vector<uint8_t> ReadContent(const char* name) {
    std::string path = std::string(PV_CONTENT_DIR "/") + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing %s: build the content first\n", path.c_str());
        std::exit(1);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the four tag bytes, the payload's length and the payload, unpadded; the length leaves out
// the 8 header bytes. The array reference admits just four-character literals, whose terminator
// isn't copied.
void AppendChunk(std::vector<uint8_t>& out, const char (&tag)[5], const char* file) {
    std::vector<uint8_t> data = ReadContent(file);
    uint8_t header[8];
    std::copy(tag, tag + 4, header);
    StoreU32(header + 4, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> HeadPackage() {
    std::vector<uint8_t> package;
    AppendChunk(package, "MESH", "MaleHead.mesh");
    AppendChunk(package, "FTXJ", "Face.jpg");
    AppendChunk(package, "MSKJ", "FaceMask.jpg");
    AppendChunk(package, "BGRJ", "Background.jpg");
    return package;
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
    z_stream stream{};
    // Negative window bits give a raw stream without zlib's header and checksum, the form a ZIP
    // member holds.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound is the worst case for this initialised stream, so a single deflate call with
    // Z_FINISH has room to complete.
    std::vector<uint8_t> out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// From "version needed" to the name length both headers share one layout.
void StoreMemberFields(uint8_t* fields, uint32_t crc, uint32_t packed, uint32_t size) {
    StoreU16(fields, 20);     // version needed
    StoreU16(fields + 4, 8);  // deflated
    // Flags, time and date, at 2, 6 and 8, aren't written: they stay zero because the callers
    // clear their arrays first.
    StoreU32(fields + 10, crc);
    StoreU32(fields + 14, packed);
    StoreU32(fields + 18, size);
    StoreU16(fields + 22, kMemberNameSize);
}

// The package, its deflated bytes and a one-member archive around them.
struct Fixture {
    std::vector<uint8_t> package;
    std::vector<uint8_t> member;
    std::vector<uint8_t> archive;
};

// Built on the first call and then shared, so both benchmarks work on identical bytes; they fetch
// it ahead of their loops, which keeps the building out of the times.
const Fixture& TheFixture() {
    static const Fixture fixture = [] {
        Fixture f;
        f.package = HeadPackage();
        f.member = RawDeflate(f.package);
        // ZIP's checksum covers the unpacked bytes, not the deflated ones.
        uint32_t crc =
            static_cast<uint32_t>(crc32(0L, f.package.data(), static_cast<uInt>(f.package.size())));
        uint32_t size = static_cast<uint32_t>(f.package.size());
        uint32_t packed = static_cast<uint32_t>(f.member.size());

        uint8_t local[kLocalHeaderSize] = {};
        StoreU32(local, 0x04034B50);
        StoreMemberFields(local + 4, crc, packed, size);
        uint8_t central[kCentralHeaderSize] = {};
        StoreU32(central, 0x02014B50);
        // "Version made by" exists in the central header alone, which is why the shared fields
        // start at 6 here and at 4 in the local header.
        StoreU16(central + 4, 20);
        StoreMemberFields(central + 6, crc, packed, size);
        // The directory follows the member directly: 1000 packed bytes would put it at 30 + 4 +
        // 1000 = 1034. The central header's own offset field stays zero, as the local header opens
        // the archive.
        uint32_t directoryOffset = kLocalHeaderSize + kMemberNameSize + packed;
        uint8_t end[kEndRecordSize] = {};
        StoreU32(end, 0x06054B50);
        // Entries on this disk, then entries in total.
        StoreU16(end + 8, 1);
        StoreU16(end + 10, 1);
        StoreU32(end + 12, kCentralHeaderSize + kMemberNameSize);
        StoreU32(end + 16, directoryOffset);

        // The order of these inserts must agree with directoryOffset and with the zero offset of
        // the local header.
        std::vector<uint8_t>& a = f.archive;
        a.insert(a.end(), local, local + kLocalHeaderSize);
        a.insert(a.end(), kMemberName, kMemberName + kMemberNameSize);
        a.insert(a.end(), f.member.begin(), f.member.end());
        a.insert(a.end(), central, central + kCentralHeaderSize);
        a.insert(a.end(), kMemberName, kMemberName + kMemberNameSize);
        a.insert(a.end(), end, end + kEndRecordSize);
        return f;
    }();
    return fixture;
}

void BM_MemoryUnzipExtract(benchmark::State& state) {
    const Fixture& f = TheFixture();
    for (auto _ : state) {
        // A new object per iteration puts construction and destruction into the measured time
        // along with the extraction.
        MemoryUnzip unzip(f.archive.data(), static_cast<int32_t>(f.archive.size()));
        if (unzip.Extract() != 1 || unzip.GetOutputLength() != f.package.size()) {
            state.SkipWithError("Extract failed");
            break;
        }
        benchmark::DoNotOptimize(unzip.GetOutput());
    }
    // Counts unpacked bytes, as the inflate row does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.package.size()));
}
BENCHMARK(BM_MemoryUnzipExtract);

void BM_BareRawInflate(benchmark::State& state) {
    const Fixture& f = TheFixture();
    // Allocated once, outside the timing, whereas the inflate state is set up and released in each
    // iteration.
    std::vector<uint8_t> out(f.package.size());
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, -15);
        stream.next_in = const_cast<Bytef*>(f.member.data());
        stream.avail_in = static_cast<uInt>(f.member.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        int result = inflate(&stream, Z_FINISH);
        // Released before the result is looked at, so the failing path frees the state too.
        inflateEnd(&stream);
        if (result != Z_STREAM_END) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.package.size()));
}
BENCHMARK(BM_BareRawInflate);

}  // namespace
