// A device-independent bitmap whose pixels the program draws into directly
// (a DIB section): 32-bit pixels, rows of the header's width, bottom-up when
// the header's height is positive.
#pragma once

#include <cstdint>
#include <memory>

#include "BitmapInfo.h"

class DibSection {
public:
    // A new bitmap with zeroed pixels, or nullptr when the header is not an
    // uncompressed 32-bit one-plane bitmap of width 1 or more and a height
    // other than 0, when its pixels would not fit in 2^31 bytes, or when they
    // cannot be allocated. The kept header's biSize and biSizeImage are set.
    static std::unique_ptr<DibSection> Create(const BITMAPINFOHEADER& header);

    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    const BITMAPINFOHEADER& GetHeader() const { return m_header; }
    void* GetBits() { return m_bits.get(); }
    const void* GetBits() const { return m_bits.get(); }
    int32_t GetWidth() const { return m_header.biWidth; }
    // Rows, whichever their order.
    int32_t GetHeight() const {
        return m_header.biHeight < 0 ? -m_header.biHeight : m_header.biHeight;
    }

private:
    DibSection(const BITMAPINFOHEADER& header, std::unique_ptr<uint8_t[]> bits)
        : m_header(header), m_bits(std::move(bits)) {}

    BITMAPINFOHEADER m_header;
    std::unique_ptr<uint8_t[]> m_bits;
};
