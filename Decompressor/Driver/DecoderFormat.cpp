// Format negotiation and the stream header: get format, query, the header's
// head package.
#include <cstdlib>
#include <cstring>

#include "DecoderInstance.h"
#include "MemoryUnzip.h"

namespace {

// Negative heights mean top-down rows and count by magnitude: -480 is accepted as 480 rows. The
// INT32_MIN test must come before std::abs, whose result would be undefined for it.
bool IsPictureSize(LONG width, LONG height) {
    // A height of INT32_MIN has no magnitude in 32 bits.
    return width >= 1 && width <= kMaxPictureSide && height != INT32_MIN &&
           std::abs(height) >= 1 && std::abs(height) <= kMaxPictureSide;
}

// The destination must be a 32-bit BI_RGB picture of a size the renderer draws.
bool IsOutputFormat(const BITMAPINFOHEADER& dest) {
    return dest.biCompression == BI_RGB && dest.biBitCount == 32 &&
           dest.biSize == kFormatHeaderSize && IsPictureSize(dest.biWidth, dest.biHeight);
}

}  // namespace

// biSize must be strictly larger than the plain header because the stream's chunk list follows it
// in the same block. ReadHeader relies on this when it subtracts kFormatHeaderSize, which would
// otherwise wrap around.
LRESULT DecoderInstance::CheckInputFormat(const BITMAPINFOHEADER* input) {
    if (input == nullptr || input->biCompression != kFourCCPv10 || input->biBitCount != 32 ||
        input->biSize <= kFormatHeaderSize || !IsPictureSize(input->biWidth, input->biHeight)) {
        return ICERR_BADFORMAT;
    }
    return ICERR_OK;
}

LRESULT DecoderInstance::DecompressGetFormat(const BITMAPINFOHEADER* input,
                                             BITMAPINFOHEADER* output) const {
    LRESULT result = CheckInputFormat(input);
    if (result != ICERR_OK) {
        return result;
    }
    if (output == nullptr) {
        // A null output asks how many bytes the format needs.
        return sizeof(BITMAPINFOHEADER);
    }
    // The copy carries over width and signed height, so the row order is kept; the fields that
    // differ for plain RGB are then overwritten. biSize is among them, since the input's also
    // counts the chunk list.
    std::memcpy(output, input, sizeof(BITMAPINFOHEADER));
    output->biSize = sizeof(BITMAPINFOHEADER);
    output->biPlanes = 1;
    output->biBitCount = 32;
    output->biCompression = BI_RGB;
    output->biClrUsed = 0;
    // Rounds the width up to a multiple of four pixels. For 161 x 120 at 32 bits that is 164
    // pixels of 4 bytes over 120 rows, 78720 bytes.
    uint32_t paddedWidth = (static_cast<uint32_t>(input->biWidth) + 3) & ~3u;
    output->biSizeImage = (input->biBitCount + 7u) / 8u * paddedWidth *
                          static_cast<uint32_t>(std::abs(input->biHeight));
    return ICERR_OK;
}

LRESULT DecoderInstance::DecompressQuery(const DecompressArgs& args) {
    LRESULT result = CheckInputFormat(args.source);
    if (result != ICERR_OK) {
        return result;
    }
    const BITMAPINFOHEADER& source = *args.source;
    PictureRect rect = args.sourceRect;
    // A side of -1 takes the header's value, so kWholePicture passes; a source rectangle that
    // covers only part of the picture is refused.
    int32_t width = rect.width == -1 ? source.biWidth : rect.width;
    int32_t height = rect.height == -1 ? source.biHeight : rect.height;
    if (rect.x != 0 || rect.y != 0 || width != source.biWidth || height != source.biHeight) {
        return ICERR_BADPARAM;
    }
    if (args.dest == nullptr) {
        return ICERR_OK;
    }
    const BITMAPINFOHEADER& dest = *args.dest;
    // The output may be smaller than the source but not larger. Heights compare by magnitude, so a
    // 320 x 240 source accepts 160 x -120.
    if (!IsOutputFormat(dest) || dest.biWidth > source.biWidth ||
        std::abs(dest.biHeight) > std::abs(source.biHeight)) {
        return ICERR_BADFORMAT;
    }
    // The header is read once per instance. Reading it again would overwrite elements that later
    // frames have replaced.
    if (m_headLoaded) {
        return ICERR_OK;
    }
    return ReadHeader(source);
}

// The query allows any size up to the source's, so the size fixed at begin needs this test of its
// own before a frame is drawn.
LRESULT DecoderInstance::CheckFrameDestination(const BITMAPINFOHEADER& dest) const {
    if (!IsOutputFormat(dest) || dest.biWidth != m_viewWidth ||
        std::abs(dest.biHeight) != m_viewHeight) {
        return ICERR_BADFORMAT;
    }
    return ICERR_OK;
}

LRESULT DecoderInstance::ReadHeader(const BITMAPINFOHEADER& input) {
    const uint8_t* extension = reinterpret_cast<const uint8_t*>(&input) + kFormatHeaderSize;
    size_t size = input.biSize - kFormatHeaderSize;
    if (size < kStreamChunkHeaderSize) {
        return ICERR_BADFORMAT;
    }
    // The whole list is checked before any of it is taken, so a header that
    // fails changes nothing and fails again at the next query.
    StreamChunk chunk;
    StreamChunkReader check(extension, size);
    StreamChunkReader::Result step;
    // The empty loop only walks the list; step keeps the result that stopped it, which tells a
    // clean end from a broken chunk.
    while ((step = check.Next(chunk)) == StreamChunkReader::kChunk) {
    }
    if (step != StreamChunkReader::kEnd) {
        return ICERR_BADFORMAT;
    }
    // A head that does not unzip would leave every frame without a model,
    // drawing nothing: the stream is refused instead, at every try.
    StreamChunkReader reader(extension, size);
    while (reader.Next(chunk) == StreamChunkReader::kChunk) {
        // Chunks with other tags are passed over. With several packages, a later one replaces the
        // elements it shares with an earlier one.
        if (chunk.tag == kTagMono && !LoadHeadPackage(chunk.data, chunk.length)) {
            return ICERR_BADFORMAT;
        }
    }
    // Set only after every package has loaded, so a failure above leaves it 0 and the next query
    // with a destination reads the header again. A valid list without any package sets it too.
    m_headLoaded = 1;
    return ICERR_OK;
}

int32_t DecoderInstance::LoadHeadPackage(const uint8_t* data, uint32_t length) {
    // A larger length would turn negative in the int32_t that MemoryUnzip takes.
    if (length > static_cast<uint32_t>(INT32_MAX)) {
        return 0;
    }
    MemoryUnzip unzip(data, static_cast<int32_t>(length));
    if (unzip.Extract() != 1) {
        return 0;
    }
    // The unzipped bytes are a chunk list again. SetElement copies each chunk, so nothing refers
    // to the output of unzip once this method returns.
    StreamChunkReader reader(unzip.GetOutput(), unzip.GetOutputLength());
    StreamChunk chunk;
    while (reader.Next(chunk) == StreamChunkReader::kChunk) {
        int32_t element = HeadElementOfTag(chunk.tag);
        if (element >= 0) {
            SetElement(element, chunk.data, chunk.length);
        }
    }
    return 1;
}

// Replaces the stored bytes; element must be a valid index into m_elements. Only a new mesh drops
// the model, which the next frame with FAPs then rebuilds. Other elements are taken up when a
// model is next built.
void DecoderInstance::SetElement(int32_t element, const uint8_t* data, uint32_t length) {
    m_elements[element].assign(data, data + length);
    if (element == kElementMesh) {
        DropModel();
    }
}

void DecoderInstance::DropModel() {
    if (m_faceModel == nullptr) {
        return;
    }
    // The renderer was given a raw pointer to this model in BuildModel, so it must let go before
    // the model is freed.
    if (m_renderer != nullptr) {
        m_renderer->SetModel(nullptr);
    }
    m_faceModel.reset();
}
