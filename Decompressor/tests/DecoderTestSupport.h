// What the driver tests share: an open decoder instance and its frame calls,
// on top of the default head and its direct render.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DecoderInstance.h"
#include "DefaultHead.h"
#include "Pv10Builder.h"

namespace decodertest {

using pv10::Bytes;

inline BITMAPINFOHEADER* Format(Bytes& header) {
    return reinterpret_cast<BITMAPINFOHEADER*>(header.data());
}

using pv10::OutputFormat;

inline size_t PictureBytes(const BITMAPINFOHEADER& format) {
    return static_cast<size_t>(format.biWidth) * std::abs(format.biHeight) * 4;
}

// An instance opened for decompression, on the generic device.
class OpenDecoder {
public:
    OpenDecoder() {
        ICOPEN open{};
        open.dwSize = sizeof open;
        open.fccType = ICTYPE_VIDEO;
        open.fccHandler = kFourCCPv10;
        open.dwFlags = ICMODE_DECOMPRESS;
        instance_ = DecoderInstance::Open(&open, nullptr, 0);
    }
    ~OpenDecoder() { DecoderInstance::Close(instance_); }
    OpenDecoder(const OpenDecoder&) = delete;
    OpenDecoder& operator=(const OpenDecoder&) = delete;

    DecoderInstance* operator->() const { return instance_; }

private:
    DecoderInstance* instance_;
};

inline DecompressArgs Args(BITMAPINFOHEADER* source, BITMAPINFOHEADER* dest, const void* data = nullptr,
                           void* pixels = nullptr, DWORD flags = 0) {
    return DecompressArgs{flags, source, data, kWholePicture, dest, pixels, kWholePicture};
}

// One frame into `picture` (sized for the output format).
inline LRESULT Decode(OpenDecoder& decoder, BITMAPINFOHEADER* source, const Bytes& frame,
                      BITMAPINFOHEADER* dest, Picture& picture, DWORD flags = 0) {
    source->biSizeImage = static_cast<DWORD>(frame.size());
    return decoder->Decompress(Args(source, dest, frame.data(), picture.data(), flags));
}

}  // namespace decodertest
