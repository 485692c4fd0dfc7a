// The state of one open of the PV10 decompressor, and its messages: state,
// info, and the decompression of PV10 frames into 32-bit pictures.
//
// An instance is used by one host thread at a time and has no locks; two
// instances share nothing but the process's read-only tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CodecTypes.h"
#include "FaceModel.h"
#include "FapScheduler.h"
#include "Pv10Stream.h"
#include "SoftHeadRenderer.h"
#include "TextureImage.h"

// The codec state hosts save and restore.
struct DecoderState {
    FOURCC fourcc;
    int32_t reserved;  // stored and returned, not otherwise used
};
static_assert(sizeof(DecoderState) == 8);

constexpr DecoderState kDefaultDecoderState = {kFourCCPv10, 0};

// A source or destination rectangle; -1 for width or height is the whole picture.
struct PictureRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
constexpr PictureRect kWholePicture = {0, 0, -1, -1};

// The widest and tallest picture decoded: the renderer's frame cap.
constexpr int32_t kMaxPictureSide = 8192;

// What a decompression message carries besides its flags.
struct DecompressArgs {
    DWORD flags;
    BITMAPINFOHEADER* source;
    const void* sourceData;
    PictureRect sourceRect;
    BITMAPINFOHEADER* dest;
    void* destData;
    PictureRect destRect;
};

class DecoderInstance {
public:
    // A new instance for an ICOPEN of type vidc without ICMODE_COMPRESS, or
    // null (the ICOPEN untouched when refused; dwError ICERR_MEMORY when out
    // of memory). `procedure` is the driver procedure that opened it.
    static DecoderInstance* Open(ICOPEN* open, DRIVERPROC procedure, int32_t useSse);
    // Ends a begun decompression and frees everything; 1.
    static LRESULT Close(DecoderInstance* instance);

    DRIVERPROC GetProcedure() const { return m_procedure; }

    LRESULT GetState(void* buffer, LPARAM size) const;
    LRESULT SetState(const void* buffer, LPARAM size);
    LRESULT GetInfo(ICINFO* info, LPARAM size) const;

    static LRESULT CheckInputFormat(const BITMAPINFOHEADER* input);
    LRESULT DecompressGetFormat(const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) const;
    LRESULT DecompressQuery(const DecompressArgs& args);
    // Takes the elements of a zipped head package: 1. 0 for an archive that
    // does not unzip whole (its CRC, data or sizes off), which changes nothing.
    int32_t LoadHeadPackage(const uint8_t* data, uint32_t length);
    LRESULT DecompressBegin(const DecompressArgs& args);
    LRESULT Decompress(const DecompressArgs& args);
    LRESULT DecompressEnd();

    // The picture, or null when it does not decode to exactly width x height.
    static std::unique_ptr<TextureImage> LoadJpegTexture(const std::vector<uint8_t>& data,
                                                         int32_t width, int32_t height,
                                                         int32_t alpha);
    // The model and its textures from the element buffers, when a MESH reads.
    void BuildModel();

    int32_t IsBegun() const { return m_begun; }
    int32_t IsHeadLoaded() const { return m_headLoaded; }
    const FaceModel* GetModel() const { return m_faceModel.get(); }

private:
    DecoderInstance() = default;

    // Walks the header's extension: ICERR_OK when its chunk list fills it
    // exactly and every MONO in it unzips, each handed to LoadHeadPackage;
    // else ICERR_BADFORMAT and the head is not loaded.
    LRESULT ReadHeader(const BITMAPINFOHEADER& input);
    void SetElement(int32_t element, const uint8_t* data, uint32_t length);
    void DropModel();
    // ICERR_OK for a frame's destination that the query passes and that has
    // the begun width and rows (either row order); else ICERR_BADFORMAT.
    LRESULT CheckFrameDestination(const BITMAPINFOHEADER& dest) const;
    // One frame on a begun instance: its chunks taken, its FAPs drawn;
    // ICERR_BADFORMAT for FAPs when no model can be built to draw them.
    LRESULT DecompressFrame(const DecompressArgs& args);
    // Deforms the model by the expanded FAPs and draws it into the
    // destination; ICERR_MEMORY when the renderer has no frame to draw into.
    LRESULT DrawFrame(const FapFrame& faps, const BITMAPINFOHEADER& dest, void* destData);

    FOURCC m_type = 0;
    DRIVERPROC m_procedure = nullptr;
    DWORD m_openFlags = 0;
    DecoderState m_state = kDefaultDecoderState;
    int32_t m_begun = 0;
    std::unique_ptr<FaceModel> m_faceModel;
    int32_t m_useSse = 0;
    std::unique_ptr<SoftHeadRenderer> m_renderer;
    std::unique_ptr<FapScheduler> m_scheduler;
    int32_t m_headLoaded = 0;
    std::vector<uint8_t> m_elements[kHeadElementCount];
    // The renderer's viewport, set at begin: every frame's destination has its size.
    int32_t m_viewWidth = 0;
    int32_t m_viewHeight = 0;
};
