// The first video stream of an AVI file: its main header, its format (the
// strf chunk: a BITMAPINFOHEADER and whatever extension follows it) and its
// frames, found through the idx1 index when the file has one, else by a walk
// of the movi list.
//
// Nothing in the file is trusted: chunk sizes must lie within their parents,
// the format's biSize within its chunk, and index entries that point outside
// movi or at a chunk other than the one they name are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BitmapInfo.h"
#include "Riff.h"
#include "WinTypes.h"

constexpr FOURCC kAviFormType = MakeFourCC('A', 'V', 'I', ' ');
constexpr FOURCC kAviStreamVideo = MakeFourCC('v', 'i', 'd', 's');

// The parts of the main header a player needs.
struct AviMainHeader {
    DWORD microSecPerFrame;
    DWORD totalFrames;
    DWORD width;
    DWORD height;
};

class AviReader {
public:
    // The largest format chunk read: room for a zipped head definition.
    static constexpr uint32_t kMaxFormatSize = 64u << 20;

    // true when the file is an AVI with a video stream; else false with
    // the reason in GetError().
    bool Open(const std::string& path);

    const AviMainHeader& GetMainHeader() const { return m_main; }
    FOURCC GetHandler() const { return m_handler; }
    // The whole strf chunk; its first 40 bytes are the BITMAPINFOHEADER.
    const std::vector<uint8_t>& GetFormat() const { return m_format; }
    int32_t GetFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    // The data of frame `index`; false when it cannot be read.
    bool ReadFrame(int32_t index, std::vector<uint8_t>& out);
    const std::string& GetError() const { return m_error; }

private:
    struct FrameRef {
        uint32_t offset;  // file offset of the data
        uint32_t size;
    };

    bool Fail(const std::string& error);
    bool ReadHeaderList(const RiffChunk& hdrl);
    bool ReadStreamList(const RiffChunk& strl, int32_t streamNumber, bool& isVideo);
    // The frames of the index; false when it has none usable.
    bool ReadIndex(const RiffChunk& riff, const RiffChunk& movi);
    void WalkMovi(const RiffChunk& list);
    bool IsFrameId(FOURCC id) const;

    RiffFile m_file;
    AviMainHeader m_main{};
    FOURCC m_handler = 0;
    int32_t m_stream = -1;  // number of the video stream
    std::vector<uint8_t> m_format;
    std::vector<FrameRef> m_frames;
    std::string m_error;
};
