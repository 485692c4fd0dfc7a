// Decompression: begin, one frame, end, and the model built from the
// element buffers.
#include <cstdlib>
#include <cstring>
#include <new>

#include "DecoderDevice.h"
#include "DecoderInstance.h"
#include "FaceModelFiles.h"
#include "HeadFrame.h"

LRESULT DecoderInstance::DecompressBegin(const DecompressArgs& args) {
    LRESULT result = DecompressQuery(args);
    if (result != ICERR_OK) {
        return result;
    }
    // A query without a destination passes, but there is nothing to draw into.
    if (args.dest == nullptr) {
        return ICERR_BADFORMAT;
    }
    BITMAPINFOHEADER& dest = *args.dest;
    int32_t rows = std::abs(dest.biHeight);
    if (dest.biSizeImage == 0) {
        uint32_t rowBytes = ((dest.biBitCount * static_cast<uint32_t>(dest.biWidth) + 31) / 8) & ~3u;
        dest.biSizeImage = static_cast<uint32_t>(rows) * rowBytes;
    }
    if (m_renderer == nullptr) {
        m_renderer = CreateDecoderRenderer(nullptr, m_useSse);
        if (m_renderer == nullptr) {
            return ICERR_MEMORY;
        }
        m_renderer->SetPerspective(0);
        m_renderer->SetSquareOrtho(0);
        m_renderer->ResetCamera();
    }
    // The renderer draws into a frame of its own, which may be more than
    // the memory there is.
    if (!m_renderer->SetViewport(dest.biWidth, rows, nullptr)) {
        return ICERR_MEMORY;
    }
    m_viewWidth = dest.biWidth;
    m_viewHeight = rows;
    if (m_scheduler == nullptr) {
        m_scheduler.reset(new (std::nothrow) FapScheduler(kBuiltInFapTables));
        if (m_scheduler == nullptr) {
            return ICERR_MEMORY;
        }
    }
    m_scheduler->Reset();
    m_begun = 1;
    return ICERR_OK;
}

LRESULT DecoderInstance::Decompress(const DecompressArgs& args) {
    if (m_begun) {
        return DecompressFrame(args);
    }
    // A frame without a begin begins and ends around itself, however it
    // returns: a frame whose element cannot be copied throws.
    LRESULT result = DecompressBegin(args);
    if (result != ICERR_OK) {
        return result;
    }
    struct EndOnExit {
        DecoderInstance* instance;
        ~EndOnExit() { instance->DecompressEnd(); }
    } end{this};
    return DecompressFrame(args);
}

LRESULT DecoderInstance::DecompressFrame(const DecompressArgs& args) {
    const BITMAPINFOHEADER* source = args.source;
    if (source == nullptr || (args.sourceData == nullptr && source->biSizeImage > 0)) {
        return ICERR_BADPARAM;
    }

    bool hasFaps = false;
    FapFrame faps{};
    StreamChunkReader reader(static_cast<const uint8_t*>(args.sourceData), source->biSizeImage);
    StreamChunk chunk;
    while (reader.Next(chunk) == StreamChunkReader::kChunk) {
        int32_t element = HeadElementOfTag(chunk.tag);
        if (element >= 0) {
            SetElement(element, chunk.data, chunk.length);
        } else if (chunk.tag == kTagCfps) {
            FapMask mask;
            FapFrame values;
            if (ReadFapFrameChunk(chunk.data, chunk.length, mask, values)) {
                m_scheduler->ExpandFapFrame(mask, values, faps);
                hasFaps = true;
            }
        }
    }

    if (hasFaps && m_faceModel == nullptr) {
        BuildModel();
    }
    bool hurried = (args.flags & ICDECOMPRESS_HURRYUP) && (args.flags & ICDECOMPRESS_NOTKEYFRAME);
    if (!hasFaps || hurried) {
        return ICERR_OK;
    }
    // FAPs with no head to move: the picture the host gets would not be the
    // frame, so the frame fails and the picture is left as it was.
    if (m_faceModel == nullptr) {
        return ICERR_BADFORMAT;
    }
    const BITMAPINFOHEADER* dest = args.dest;
    if (dest == nullptr || args.destData == nullptr) {
        return ICERR_BADPARAM;
    }
    // The frame is drawn at the begun size: a destination of another size
    // or format has a buffer that the picture would overrun or misfill.
    LRESULT result = CheckFrameDestination(*dest);
    if (result != ICERR_OK) {
        return result;
    }
    return DrawFrame(faps, *dest, args.destData);
}

LRESULT DecoderInstance::DrawFrame(const FapFrame& faps, const BITMAPINFOHEADER& dest,
                                   void* destData) {
    for (int32_t fap = 0; fap < kFapCount; ++fap) {
        m_faceModel->SetFap(fap, faps[fap]);
    }
    m_faceModel->ApplyFaps();

    const int32_t rows = m_viewHeight;
    DrawHeadFrame(*m_renderer);
    // A renderer left without its frame (a later begin that could not have
    // one) draws nothing, and the picture must not pass for drawn.
    if (!m_renderer->ReadFrame(destData)) {
        return ICERR_MEMORY;
    }

    // The frame is bottom-up; a top-down picture takes its rows the other way round.
    if (dest.biHeight < 0) {
        size_t rowBytes = static_cast<size_t>(dest.biWidth) * 4;
        uint8_t* pixels = static_cast<uint8_t*>(destData);
        std::vector<uint8_t> row(rowBytes);
        for (int32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = pixels + static_cast<size_t>(top) * rowBytes;
            uint8_t* b = pixels + static_cast<size_t>(bottom) * rowBytes;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    return ICERR_OK;
}

LRESULT DecoderInstance::DecompressEnd() {
    if (!m_begun) {
        return ICERR_ERROR;
    }
    DropModel();
    m_begun = 0;
    return ICERR_OK;
}

std::unique_ptr<TextureImage> DecoderInstance::LoadJpegTexture(const std::vector<uint8_t>& data,
                                                               int32_t width, int32_t height,
                                                               int32_t alpha) {
    if (data.empty()) {
        return nullptr;
    }
    auto image = std::make_unique<TextureImage>(data.data(), data.size(), alpha, width, height);
    if (!image->IsLoaded()) {
        return nullptr;
    }
    return image;
}

void DecoderInstance::BuildModel() {
    const std::vector<uint8_t>& mesh = m_elements[kElementMesh];
    if (mesh.empty() || m_renderer == nullptr) {
        return;
    }
    m_faceModel.reset(
        ReadBinaryFaceModelFromMemory(nullptr, mesh.data(), 0, static_cast<int64_t>(mesh.size())));
    if (m_faceModel == nullptr) {
        return;
    }
    m_faceModel->SaveVertices(1);
    m_renderer->SetModel(m_faceModel.get());
    m_renderer->ResetCamera();

    std::unique_ptr<TextureImage> face = LoadJpegTexture(m_elements[kElementFace], 256, 256, 0);
    std::unique_ptr<TextureImage> mask = LoadJpegTexture(m_elements[kElementMask], 256, 256, 1);
    if (face != nullptr && mask != nullptr) {
        face->MergeMask(*mask);
    }
    struct Picture {
        std::unique_ptr<TextureImage> image;
        TextureSlot slot;
    };
    Picture pictures[] = {
        {std::move(face), kTextureSlotFace},
        {LoadJpegTexture(m_elements[kElementTopTeeth], 64, 16, 0), kTextureSlotTopTeeth},
        {LoadJpegTexture(m_elements[kElementBottomTeeth], 64, 16, 0), kTextureSlotBottomTeeth},
        {LoadJpegTexture(m_elements[kElementBackground], 256, 256, 0), kTextureSlotBackground},
    };
    for (const Picture& picture : pictures) {
        if (picture.image != nullptr) {
            int32_t width = 0, height = 0;
            picture.image->GetSize(width, height);
            m_faceModel->SetTexture(picture.image->GetPixels(), width, height, picture.slot);
        }
    }
}
