// A PV10 stream as a host plays it through the driver procedure: open, ask
// for the output format, query and begin with the stream's format header,
// decompress each frame into a small picture, end and close.
//
// The input: a 16-bit little-endian length and that many bytes of format
// header, then frames, each a 16-bit length and its bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "CodecTypes.h"
#include "DecoderDriverProc.h"
#include "FuzzSupport.h"
#include "Pv10Stream.h"

namespace {

// Largest picture the target decodes into; a larger stream gets this size.
constexpr int32_t kMaxSide = 64;

// The next length-prefixed piece; false at the end.
bool Next(const uint8_t*& p, const uint8_t* end, std::vector<uint8_t>& out) {
    if (end - p < 2) {
        return false;
    }
    size_t n = std::min<size_t>(LoadU16(p), static_cast<size_t>(end - p - 2));
    out.assign(p + 2, p + 2 + n);
    p += 2 + n;
    return true;
}

LRESULT Send(DWORD_PTR id, UINT message, const void* p1 = nullptr, const void* p2 = nullptr) {
    return DecoderDriverProc(id, nullptr, message, reinterpret_cast<LPARAM>(p1),
                             reinterpret_cast<LPARAM>(p2));
}

BITMAPINFOHEADER SmallOutput(int32_t width, int32_t height) {
    BITMAPINFOHEADER out{};
    out.biSize = sizeof out;
    out.biWidth = width;
    out.biHeight = height;
    out.biPlanes = 1;
    out.biBitCount = 32;
    out.biCompression = BI_RGB;
    out.biSizeImage = static_cast<DWORD>(width * std::abs(height) * 4);
    return out;
}

void Play(DWORD_PTR id, const uint8_t* p, const uint8_t* end) {
    std::vector<uint8_t> header;
    // A host always hands a whole BITMAPINFOHEADER.
    if (!Next(p, end, header) || header.size() < sizeof(BITMAPINFOHEADER)) {
        return;
    }
    // The host hands the driver the whole format chunk, and the AVI reader
    // has checked that biSize lies within it.
    auto* input = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    input->biSize = std::min<DWORD>(input->biSize, static_cast<DWORD>(header.size()));
    BITMAPINFOHEADER output = SmallOutput(32, 24);
    BITMAPINFOHEADER suggested{};
    if (Send(id, ICM_DECOMPRESS_GET_FORMAT, input, nullptr) ==
            static_cast<LRESULT>(sizeof suggested) &&
        Send(id, ICM_DECOMPRESS_GET_FORMAT, input, &suggested) == ICERR_OK &&
        suggested.biWidth > 0 && suggested.biWidth <= kMaxSide && suggested.biHeight != 0 &&
        suggested.biHeight >= -kMaxSide && suggested.biHeight <= kMaxSide) {
        output = SmallOutput(suggested.biWidth, suggested.biHeight);
    }
    if (Send(id, ICM_DECOMPRESS_QUERY, input, &output) != ICERR_OK) {
        return;
    }
    if (Send(id, ICM_DECOMPRESS_BEGIN, input, &output) != ICERR_OK) {
        return;
    }
    std::vector<uint8_t> picture(output.biSizeImage);
    std::vector<uint8_t> frame;
    while (Next(p, end, frame)) {
        ICDECOMPRESS args{};
        input->biSizeImage = static_cast<DWORD>(frame.size());
        args.lpbiInput = input;
        args.lpInput = frame.data();
        args.lpbiOutput = &output;
        args.lpOutput = picture.data();
        Send(id, ICM_DECOMPRESS, &args, reinterpret_cast<const void*>(sizeof args));
    }
    Send(id, ICM_DECOMPRESS_END);
}

}  // namespace

PV_FUZZ_TARGET(data, size) {
    Send(0, DRV_LOAD);
    ICOPEN open{};
    open.dwSize = sizeof open;
    open.fccType = ICTYPE_VIDEO;
    open.fccHandler = kFourCCPv10;
    open.dwFlags = ICMODE_DECOMPRESS;
    const auto id = static_cast<DWORD_PTR>(Send(0, DRV_OPEN, nullptr, &open));
    if (id == 0) {
        FuzzFinding("the driver does not open");
    }
    Play(id, data, data + size);
    Send(id, DRV_CLOSE);
    Send(0, DRV_FREE);
}
