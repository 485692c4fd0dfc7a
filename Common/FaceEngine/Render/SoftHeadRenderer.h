// Draws a FaceModel through a software device into a 32-bit frame: one
// device texture per texture slot, the fitted parallel projection and the
// standard camera, the head turned about feature point 7.1, the model's
// triangles and single textured triangles (the background and overlay quads).
//
// A frame is a BeginFrame ... EndFrame pair; the drawing operations do nothing
// and answer 0 outside one. Frames are bottom-up: row 0 of the buffer is the
// bottom of the picture. No locks of its own: the caller holds the model lock
// while a frame is drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "FaceModel.h"
#include "HeadCamera.h"
#include "SoftDevice.h"
#include "TextureSlot.h"

class SoftHeadRenderer {
public:
    static constexpr double kStandardViewSize = HeadCamera::kStandardViewSize;

    // The device is the build for cpuPath (CpuPath values; unknown values give
    // the generic build). model may be null.
    SoftHeadRenderer(FaceModel* model, int32_t cpuPath);
    // Draws through a device made by the caller. Without a device (null, or
    // out of memory in the first form) every call is accepted and nothing drawn.
    SoftHeadRenderer(FaceModel* model, std::unique_ptr<SoftDevice> device);
    virtual ~SoftHeadRenderer();

    SoftHeadRenderer(const SoftHeadRenderer&) = delete;
    SoftHeadRenderer& operator=(const SoftHeadRenderer&) = delete;

    // Forgets every slot texture (the fallback stays) and draws `model` from
    // now on; null draws no head.
    void SetModel(FaceModel* model);

    // Projection set-ups; both refuse (0) inside a frame. With both off the
    // projection is fitted to the output so the picture is never stretched.
    int32_t SetPerspective(int32_t on);
    int32_t SetSquareOrtho(int32_t on);
    // The standard camera: view size 36, eye (0, 20, 120) looking at (0, 20, 0).
    // Does nothing while perspective is on.
    void ResetCamera();

    // Sizes the output. With pixels the device draws straight into the
    // caller's width x height 32-bit pixels, which must outlive the frames
    // drawn into them. 0 when the device refuses the size, or has no memory
    // for its frame (without pixels) or its tables at that size: then
    // nothing is drawn (nor read back) until a size it can take comes.
    int32_t SetViewport(int32_t width, int32_t height, void* pixels);

    // A device texture over the caller's texels (not copied), or 0 when the
    // device refuses it.
    uint32_t CreateTexture(int32_t width, int32_t height, const void* pixels);

    // Brings the slot textures up to date, clears the frame and sets the
    // projection and the camera. Does nothing while a frame is open.
    void BeginFrame();
    int32_t EnableDepthTest(int32_t on);
    int32_t EnableBlend(int32_t on);
    // The modelview becomes the camera alone.
    void ApplyCamera();
    // The camera, then the model's head rotation about its pivot: yaw about y
    // outermost, then pitch about x, then roll about z.
    void ApplyHeadTransform();
    // All model triangles, one block per run of triangles of one slot.
    int32_t DrawModel();
    // One triangle in colour r, g, b with the texture of slot.
    int32_t DrawTriangle(const FaceTriangle& triangle, uint8_t r, uint8_t g, uint8_t b,
                         TextureSlot slot);
    void EndFrame();

    // Copies the whole frame, width x height x 4 bytes of the current
    // viewport, into out. Works inside or outside a frame. 0, out untouched,
    // when there is no frame to copy.
    int32_t ReadFrame(void* out);

    SoftDevice* GetDevice() const { return m_device.get(); }
    uint32_t GetSlotTexture(TextureSlot slot) const;
    uint32_t GetFallbackTexture() const { return m_fallbackTexture; }

private:
    // The slot's device texture, or the fallback when it has none or the slot
    // is out of range.
    uint32_t TextureFor(TextureSlot slot) const;
    void UpdateSlotTextures();
    void SetProjection();

    std::unique_ptr<SoftDevice> m_device;
    FaceModel* m_model = nullptr;
    HeadCamera m_camera;
    int32_t m_inFrame = 0;
    uint32_t m_textureVersions[kTextureSlotCount] = {};
    uint32_t m_textureIds[kTextureSlotCount] = {};
    uint32_t m_fallbackTexture = 0;
};
