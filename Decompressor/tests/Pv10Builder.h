// Writes PV10 test data: chunk lists, zipped head packages, format headers
// with their extension, CFPS frames and AVI files around them. Every piece is
// built from its layout with plain byte stores, independent of the readers.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "AviWriter.h"
#include "BitmapInfo.h"
#include "ByteOrder.h"

namespace pv10 {

using avitest::Bytes;

using avitest::Append;
using avitest::PutTag;
using avitest::PutU16;
using avitest::PutU32;

// tag, length, data.
inline Bytes Chunk(const char* tag, const Bytes& data) {
    Bytes out(8 + data.size());
    std::memcpy(out.data(), tag, 4);
    StoreU32(&out[4], static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), out.begin() + 8);
    return out;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// A PKZIP archive of the members (name, bytes), each deflated or stored.
inline Bytes Zip(const std::vector<std::pair<std::string, Bytes>>& members, bool deflated = true) {
    Bytes archive, directory;
    for (const auto& [name, data] : members) {
        Bytes packed = data;
        if (deflated) {
            z_stream s{};
            deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            packed.resize(deflateBound(&s, data.size()));
            s.next_in = const_cast<Bytef*>(data.data());
            s.avail_in = static_cast<uInt>(data.size());
            s.next_out = packed.data();
            s.avail_out = static_cast<uInt>(packed.size());
            deflate(&s, Z_FINISH);
            packed.resize(s.total_out);
            deflateEnd(&s);
        }
        uint32_t crc = static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
        auto fields = [&](Bytes& out) {  // version needed .. name length
            PutU16(out, 20);
            PutU16(out, 0);
            PutU16(out, deflated ? 8 : 0);
            PutU32(out, 0);  // time and date
            PutU32(out, crc);
            PutU32(out, static_cast<uint32_t>(packed.size()));
            PutU32(out, static_cast<uint32_t>(data.size()));
            PutU16(out, static_cast<uint16_t>(name.size()));
            PutU16(out, 0);  // extra length
        };
        uint32_t offset = static_cast<uint32_t>(archive.size());
        PutU32(archive, 0x04034B50);
        fields(archive);
        archive.insert(archive.end(), name.begin(), name.end());
        Append(archive, packed);

        PutU32(directory, 0x02014B50);
        PutU16(directory, 20);  // made by
        fields(directory);
        PutU16(directory, 0);  // comment length
        PutU16(directory, 0);  // disk
        PutU16(directory, 0);  // internal attributes
        PutU32(directory, 0);  // external attributes
        PutU32(directory, offset);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    Append(archive, directory);
    PutU32(archive, 0x06054B50);
    PutU16(archive, 0);
    PutU16(archive, 0);
    PutU16(archive, static_cast<uint16_t>(members.size()));
    PutU16(archive, static_cast<uint16_t>(members.size()));
    PutU32(archive, static_cast<uint32_t>(directory.size()));
    PutU32(archive, directoryOffset);
    PutU16(archive, 0);
    return archive;
}

// The stream's format header: a BITMAPINFOHEADER (biCompression PV10, 32
// bits) with biSize = 40 + the extension's length, then the extension.
inline Bytes FormatHeader(int32_t width, int32_t height, const Bytes& extension,
                          uint16_t bitCount = 32) {
    Bytes out(40 + extension.size(), 0);
    StoreU32(&out[0], static_cast<uint32_t>(out.size()));
    StoreU32(&out[4], static_cast<uint32_t>(width));
    StoreU32(&out[8], static_cast<uint32_t>(height));
    StoreU16(&out[12], 1);
    StoreU16(&out[14], bitCount);
    std::memcpy(&out[16], "PV10", 4);
    std::copy(extension.begin(), extension.end(), out.begin() + 40);
    return out;
}

// The 32-bit BI_RGB picture a host decodes into.
inline BITMAPINFOHEADER OutputFormat(int32_t width, int32_t height) {
    BITMAPINFOHEADER out{};
    out.biSize = 40;
    out.biWidth = width;
    out.biHeight = height;
    out.biPlanes = 1;
    out.biBitCount = 32;
    out.biCompression = BI_RGB;
    return out;
}

// A head package zipped into one MONO chunk: the extension of a format header.
inline Bytes MonoExtension(const Bytes& package) {
    return Chunk("MONO", Zip({{"head", package}}));
}

// A CFPS chunk carrying the (entry, value) pairs, entry n for FAP n+1,
// given in ascending order.
inline Bytes Cfps(const std::vector<std::pair<int, int32_t>>& faps) {
    Bytes data(9, 0);
    for (auto [entry, value] : faps) {
        data[entry / 8] |= static_cast<uint8_t>(1u << (entry % 8));
    }
    for (auto [entry, value] : faps) {
        PutU32(data, static_cast<uint32_t>(value));
    }
    return Chunk("CFPS", data);
}

// All 68 entries of a frame.
template <typename Frame>
Bytes CfpsAll(const Frame& frame) {
    std::vector<std::pair<int, int32_t>> faps;
    for (int entry = 0; entry < 68; ++entry) {
        faps.emplace_back(entry, frame[entry]);
    }
    return Cfps(faps);
}

// An AVI file of one PV10 video stream around the format header and frames.
inline Bytes Avi(const Bytes& format, const std::vector<Bytes>& frames, bool index = true) {
    return avitest::VideoAvi(format, frames, "PV10", index);
}

}  // namespace pv10
