// Draws a FaceModel with OpenGL 1.1 and GLU through the WGL binding, with the
// operations, camera and projection rules of SoftHeadRenderer, plus a
// wireframe and a lit mode and the picking of triangles.
//
// All OpenGL work of all renderers in the process is serialised by one
// process-wide lock. BeginFrame takes it and makes this renderer's context
// current; EndFrame gives it back. The operations allowed outside a frame
// (Init, Release, SetModel, CreateTexture, Resize) take it and make the
// context current themselves. A context is current only while its renderer
// holds the lock, so renderers on any threads never draw into each other.
// A window's render lock ranks before the OpenGL lock: callers that hold both
// take it first. Inside a frame only the thread drawing it calls in.
//
// A frame is a BeginFrame ... EndFrame pair on one thread; the drawing
// operations do nothing and answer 0 outside one.
#pragma once

#include <cstdint>

#include "FaceModel.h"
#include "HeadCamera.h"
#include "TextureSlot.h"
#include "Wgl.h"

class GlHeadRenderer {
public:
    static constexpr double kStandardViewSize = HeadCamera::kStandardViewSize;
    static constexpr int32_t kSelectBufferSize = 64;
    static constexpr double kPickSide = 9.0;

    enum PolygonMode : int32_t { kWireframe = 0, kLit = 1, kTextured = 2 };

    // The colour of an untextured triangle in modes 0 and 1, by slot.
    struct SlotColour {
        uint8_t r, g, b;
    };
    static const SlotColour kSlotColours[kTextureSlotCount];

    GlHeadRenderer() = default;
    // Release.
    ~GlHeadRenderer();

    GlHeadRenderer(const GlHeadRenderer&) = delete;
    GlHeadRenderer& operator=(const GlHeadRenderer&) = delete;

    // Sets a pixel format on dc when it has none yet (bitmapMode 1: dc is a
    // memory DC drawn straight into its DIB; 0: a double-buffered window),
    // makes the context and sets up the fixed state, the lights and the
    // fallback texture; then SetModel (model). 0 when no context could be
    // made or made current: the renderer then draws nothing.
    int32_t Init(HDC dc, FaceModel* model, int32_t bitmapMode, int32_t colourBits);
    // Deletes the context; inside a frame the frame's hold on the lock is
    // given back too. Call it on the thread that drew the frame.
    void Release();

    // Forgets every slot texture (the fallback stays) and draws `model`
    // from now on; null draws no head.
    void SetModel(FaceModel* model);
    // From now on DrawModel draws saved pose `pose` when on, else the
    // current pose.
    void SetDrawSavedPose(int32_t on, int32_t pose);

    // Projection set-ups; both refuse (0) inside a frame.
    int32_t SetPerspective(int32_t on);
    int32_t SetSquareOrtho(int32_t on);
    // The standard camera; does nothing while perspective is on.
    void ResetCamera();
    // 0 outlines, 1 lit solid, 2 textured.
    void SetPolygonMode(int32_t mode);
    int32_t GetPolygonMode() const { return m_polygonMode; }

    // The viewport: the whole output, or in the square parallel set-up the
    // largest centred square.
    void Resize(int32_t width, int32_t height);
    int32_t IsViewportChanged() const { return m_viewportChanged; }

    // A texture from width x height 32-bit texels (bytes blue, green, red,
    // alpha), or 0 when OpenGL refuses it.
    uint32_t CreateTexture(int32_t width, int32_t height, const void* pixels);

    // Opens a frame: textures of changed slots remade, the frame cleared,
    // projection and camera set. With picking, the frame only records which
    // names are drawn within 9 x 9 pixels of (x, y) (window coordinates,
    // y up as the frame's rows are stored) and EndFrame reports the pick.
    void BeginFrame(int32_t picking = 0, int32_t x = 0, int32_t y = 0);
    int32_t EnableDepthTest(int32_t on);
    int32_t EnableBlend(int32_t on);
    void ApplyCamera();
    void ApplyHeadTransform();
    // Every model triangle, named 3 and its index for picking.
    int32_t DrawModel();
    int32_t DrawTriangle(const FaceTriangle& triangle, uint8_t r, uint8_t g, uint8_t b,
                         TextureSlot slot);
    // Closes the frame. A picking frame with both outputs gives the first
    // hit with two names (3 and the triangle's index), else name1 = 0.
    // swap 1 shows a window's back buffer.
    void EndFrame(int32_t swap = 0, int32_t* name1 = nullptr, int32_t* name2 = nullptr);

    HGLRC GetContext() const { return m_context; }
    uint32_t GetSlotTexture(TextureSlot slot) const;
    uint32_t GetFallbackTexture() const { return m_fallbackTexture; }
    // Renderers made by Init and not yet released, process-wide.
    static int32_t GetRendererCount();

private:
    class Scope;

    // Takes the OpenGL lock (kept either way) and makes the context current.
    bool LockAndMakeCurrent();
    uint32_t TextureFor(TextureSlot slot) const;
    void DeleteSlotTextures();
    void UpdateSlotTextures();
    void SetProjection(int32_t picking, int32_t x, int32_t y);
    void ApplyPolygonMode();
    // The corner's position in the pose being drawn.
    bool CornerPosition(int32_t vertex, Vec3f& out) const;
    void SendTriangle(int32_t n);
    // Reads the selection records into the pick.
    void ReadPick(int32_t hits, int32_t* name1, int32_t* name2) const;

    HDC m_dc = nullptr;
    int32_t m_bitmapMode = 0;
    FaceModel* m_model = nullptr;
    int32_t m_drawSavedPose = 0;
    int32_t m_savedPose = 0;
    int32_t m_viewportChanged = 0;
    HGLRC m_context = nullptr;
    HeadCamera m_camera;
    int32_t m_picking = 0;
    uint32_t m_selectBuffer[kSelectBufferSize] = {};
    int32_t m_inFrame = 0;
    int32_t m_polygonMode = kLit;
    uint32_t m_textureVersions[kTextureSlotCount] = {};
    uint32_t m_textureIds[kTextureSlotCount] = {};
    uint32_t m_fallbackTexture = 0;
    bool m_counted = false;  // holds a reference in the renderer count
    bool m_holding = false;  // holds the OpenGL lock with the context current
};
