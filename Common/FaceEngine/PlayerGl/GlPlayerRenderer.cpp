/*
 * Adapts a GlHeadRenderer to the interface the head player draws through: the installed factory
 * makes and initialises one, and a frame is DrawHeadFrameSteps run between BeginFrame and
 * EndFrame.
 */
#include "GlPlayerRenderer.h"

#include <new>

#include "GlHeadRenderer.h"
#include "HeadFrame.h"

namespace {

class GlPlayerRenderer final : public PlayerGlRenderer {
public:
    bool Init(DeviceContext* dc, FaceModel* model, int32_t colourBits) {
        if (!m_renderer.Init(dc, model, 0, colourBits)) {
            return false;
        }
        m_renderer.SetPolygonMode(GlHeadRenderer::kTextured);
        // Must come before ResetCamera: HeadCamera starts with perspective 1, and its Reset
        // returns early then, leaving eye and centre at 0 instead of eye 0, 20, 120.
        m_renderer.SetPerspective(0);
        m_renderer.SetSquareOrtho(0);
        m_renderer.ResetCamera();
        return true;
    }

    void SetModel(FaceModel* model) override {
        m_renderer.SetModel(model);
        m_renderer.ResetCamera();
    }

    void Resize(int32_t width, int32_t height) override { m_renderer.Resize(width, height); }

    void DrawFrame(bool withQuads) override {
        m_renderer.BeginFrame();
        DrawHeadFrameSteps(m_renderer, withQuads);
        m_renderer.EndFrame(1);
    }

private:
    GlHeadRenderer m_renderer;
};

}  // namespace

std::unique_ptr<PlayerGlRenderer> MakeGlPlayerRenderer(DeviceContext* dc, FaceModel* model,
                                                       int32_t colourBits) {
    auto renderer = std::unique_ptr<GlPlayerRenderer>(new (std::nothrow) GlPlayerRenderer);
    // A failed allocation gives null here instead of throwing, so callers see it just like a
    // failed Init.
    if (!renderer || !renderer->Init(dc, model, colourBits)) {
        return nullptr;
    }
    return renderer;
}

void InstallGlHeadRenderer() {
    SetPlayerGlRendererFactory(MakeGlPlayerRenderer);
}
