#include "SoftHeadRenderer.h"

#include <utility>

namespace {

constexpr double kDegreesPerRadian = 57.295776;
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 500.0;

constexpr int32_t kFallbackSide = 8;
// Texels of the fallback texture: all zero, alive as long as the program.
const uint8_t kFallbackTexels[kFallbackSide * kFallbackSide * kTextureSlotTexelBytes] = {};

// Stands in when no device could be made: accepts every call, draws nothing.
class InertDevice final : public SoftDevice {};

}  // namespace

SoftHeadRenderer::SoftHeadRenderer(FaceModel* model, std::unique_ptr<SoftDevice> device)
    : m_device(std::move(device)) {
    if (m_device == nullptr) {
        m_device = std::make_unique<InertDevice>();
    }
    m_device->ClearColor(0.2, 0.2, 0.2, 0.0);
    m_device->ShadeModel(SD_FLAT);
    m_device->Enable(SD_DEPTH_TEST);
    m_fallbackTexture = CreateTexture(kFallbackSide, kFallbackSide, kFallbackTexels);
    SetModel(model);
}

// The device frees every texture record it holds.
SoftHeadRenderer::~SoftHeadRenderer() = default;

void SoftHeadRenderer::SetModel(FaceModel* model) {
    for (TextureSlot slot = 0; slot < kTextureSlotCount; ++slot) {
        if (m_textureIds[slot] != 0) {
            m_device->DeleteTextures(1, &m_textureIds[slot]);
        }
        m_textureIds[slot] = 0;
        m_textureVersions[slot] = 0;
    }
    m_model = model;
}

int32_t SoftHeadRenderer::SetPerspective(int32_t on) {
    if (m_inFrame) {
        return 0;
    }
    m_camera.perspective = on;
    return 1;
}

int32_t SoftHeadRenderer::SetSquareOrtho(int32_t on) {
    if (m_inFrame) {
        return 0;
    }
    m_camera.squareOrtho = on;
    return 1;
}

void SoftHeadRenderer::ResetCamera() {
    m_camera.Reset();
}

int32_t SoftHeadRenderer::SetViewport(int32_t width, int32_t height, void* pixels) {
    // The square set-up wants the largest centred square, but the device
    // takes no offset: it would refuse the square of an output that is not
    // square and keep its previous frame, which may be larger than the
    // caller's buffer. Such an output gets the full viewport instead; the
    // device scales both axes alike, so the square volume is not stretched.
    if (!m_camera.perspective && m_camera.squareOrtho && width == height) {
        m_device->Viewport(0, 0, width, width);
    } else {
        m_device->Viewport(0, 0, width, height);
    }
    // Read before GetIntegerv, which clears it.
    const bool noRoom = m_device->GetError() == SD_OUT_OF_MEMORY;
    // The caller's buffer holds width x height pixels: the device may draw
    // into it only when its frame has exactly that size.
    int32_t viewport[4] = {-1, -1, -1, -1};
    m_device->GetIntegerv(SD_GET_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != width || viewport[3] != height) {
        // Refused: the device keeps its previous size and with it any buffer
        // handed in for that size, which the caller may have freed since. It
        // draws nothing until a size it accepts comes.
        m_device->SetFrameBuffer(nullptr);
        return 0;
    }
    if (pixels != nullptr) {
        // The caller's pixels stand in for a frame the device could not have.
        m_device->SetFrameBuffer(pixels);
        return m_device->GetError() == SD_NO_ERROR ? 1 : 0;
    }
    return noRoom ? 0 : 1;
}

uint32_t SoftHeadRenderer::CreateTexture(int32_t width, int32_t height, const void* pixels) {
    if (pixels == nullptr) {
        return 0;
    }
    uint32_t id = 0;
    m_device->GenTextures(1, &id);
    if (id == 0 || m_device->GetError() != SD_NO_ERROR) {
        return 0;
    }
    m_device->BindTexture(SD_TEXTURE_2D, id);
    m_device->TexImage2D(SD_TEXTURE_2D, 0, SD_INTERNAL_RGBA, width, height, 0, SD_RGBA,
                         SD_UNSIGNED_BYTE, pixels);
    // A refused size leaves the id without a texture; it stays free.
    if (m_device->GetError() != SD_NO_ERROR) {
        return 0;
    }
    return id;
}

uint32_t SoftHeadRenderer::GetSlotTexture(TextureSlot slot) const {
    return IsValidTextureSlot(slot) ? m_textureIds[slot] : 0;
}

uint32_t SoftHeadRenderer::TextureFor(TextureSlot slot) const {
    uint32_t id = GetSlotTexture(slot);
    return id != 0 ? id : m_fallbackTexture;
}

void SoftHeadRenderer::UpdateSlotTextures() {
    for (TextureSlot slot = 0; slot < kTextureSlotCount; ++slot) {
        uint32_t version = static_cast<uint32_t>(m_model->GetTextureVersion(slot));
        if (version == m_textureVersions[slot]) {
            continue;
        }
        if (m_textureIds[slot] != 0) {
            m_device->DeleteTextures(1, &m_textureIds[slot]);
        }
        int32_t width = 0, height = 0;
        m_model->GetTextureSize(&width, &height, slot);
        m_textureIds[slot] = CreateTexture(width, height, m_model->GetTexture(slot));
        m_textureVersions[slot] = version;
    }
}

void SoftHeadRenderer::SetProjection() {
    int32_t viewport[4] = {0, 0, 0, 0};
    m_device->GetIntegerv(SD_GET_VIEWPORT, viewport);
    double w = viewport[2] < 1 ? 1.0 : viewport[2];
    double h = viewport[3] < 1 ? 1.0 : viewport[3];
    double aspect = w / h;
    double half = m_camera.viewSize / 2.0;

    m_device->Enable(SD_DEPTH_TEST);
    m_device->Clear(SD_COLOR_BUFFER_BIT | SD_DEPTH_BUFFER_BIT);
    m_device->MatrixMode(SD_PROJECTION);
    m_device->LoadIdentity();
    if (m_camera.perspective) {
        m_device->Frustum(-half, half, -half, half, m_camera.viewSize, kFarPlane);
    } else if (m_camera.squareOrtho) {
        m_device->Ortho(-half, half, -half, half, kNearPlane, kFarPlane);
    } else if (w <= h) {
        // The longer side spans the whole view size, so nothing is stretched.
        m_device->Ortho(-aspect * half, aspect * half, -half, half, kNearPlane, kFarPlane);
    } else {
        m_device->Ortho(-half, half, -half / aspect, half / aspect, kNearPlane, kFarPlane);
    }
}

void SoftHeadRenderer::BeginFrame() {
    if (m_inFrame) {
        return;
    }
    m_inFrame = 1;
    if (m_model != nullptr) {
        UpdateSlotTextures();
    }
    SetProjection();
    ApplyCamera();
}

int32_t SoftHeadRenderer::EnableDepthTest(int32_t on) {
    if (!m_inFrame) {
        return 0;
    }
    if (on) {
        m_device->Enable(SD_DEPTH_TEST);
    } else {
        m_device->Disable(SD_DEPTH_TEST);
    }
    return 1;
}

int32_t SoftHeadRenderer::EnableBlend(int32_t on) {
    if (!m_inFrame) {
        return 0;
    }
    if (on) {
        m_device->Enable(SD_BLEND);
    } else {
        m_device->Disable(SD_BLEND);
    }
    return 1;
}

void SoftHeadRenderer::ApplyCamera() {
    if (!m_inFrame) {
        return;
    }
    m_device->MatrixMode(SD_MODELVIEW);
    m_device->LoadIdentity();
    m_device->LookAt(m_camera.eye[0], m_camera.eye[1], m_camera.eye[2], m_camera.centre[0], m_camera.centre[1], m_camera.centre[2], 0.0, 1.0,
                     0.0);
}

void SoftHeadRenderer::ApplyHeadTransform() {
    if (!m_inFrame) {
        return;
    }
    ApplyCamera();
    if (m_model == nullptr) {
        return;
    }
    Vec3f pivot, angles;
    m_model->GetPivot(pivot);
    m_model->GetHeadRotation(angles);
    m_device->Translated(pivot.x, pivot.y, pivot.z);
    m_device->Rotated(angles.y * kDegreesPerRadian, 0.0, 1.0, 0.0);
    m_device->Rotated(angles.x * kDegreesPerRadian, 1.0, 0.0, 0.0);
    m_device->Rotated(angles.z * kDegreesPerRadian, 0.0, 0.0, 1.0);
    m_device->Translated(-pivot.x, -pivot.y, -pivot.z);
}

int32_t SoftHeadRenderer::DrawModel() {
    if (!m_inFrame) {
        return 0;
    }
    m_device->Enable(SD_TEXTURE_2D);
    int32_t count = m_model != nullptr ? m_model->GetTriangleCount() : 0;
    if (count > 0) {
        // A slot the model cannot name reads as -1, which has no texture.
        TextureSlot current = -1;
        m_model->GetTriangleTexture(0, current);
        m_device->BindTexture(SD_TEXTURE_2D, TextureFor(current));
        m_device->Begin(SD_TRIANGLES);
        for (int32_t i = 0; i < count; ++i) {
            TextureSlot slot = -1;
            m_model->GetTriangleTexture(i, slot);
            if (slot != current) {
                m_device->End();
                current = slot;
                m_device->BindTexture(SD_TEXTURE_2D, TextureFor(current));
                m_device->Begin(SD_TRIANGLES);
            }
            uint8_t shade = GetSlotTexture(current) != 0 ? 255 : 0;
            m_device->Color3ub(shade, shade, shade);
            int32_t corners[3] = {0, 0, 0};
            m_model->GetTriangle(i, corners[0], corners[1], corners[2]);
            for (int32_t k = 0; k < 3; ++k) {
                float u = 0.0f, v = 0.0f;
                Vec3f p;
                m_model->GetTexCoord(i, k, u, v);
                m_model->GetVertex(corners[k], p);
                const float position[3] = {p.x, p.y, p.z};
                m_device->TexCoord2d(u, v);
                m_device->Vertex3fv(position);
            }
        }
        m_device->End();
    }
    m_device->BindTexture(SD_TEXTURE_2D, 0);
    m_device->Disable(SD_TEXTURE_2D);
    return 1;
}

int32_t SoftHeadRenderer::DrawTriangle(const FaceTriangle& triangle, uint8_t r, uint8_t g,
                                       uint8_t b, TextureSlot slot) {
    if (!m_inFrame) {
        return 0;
    }
    for (const Vec3f* corner : triangle.vertex) {
        if (corner == nullptr) {
            return 0;
        }
    }
    m_device->Enable(SD_TEXTURE_2D);
    m_device->BindTexture(SD_TEXTURE_2D, TextureFor(slot));
    m_device->Color3ub(r, g, b);
    m_device->Begin(SD_TRIANGLES);
    for (int32_t k = 0; k < 3; ++k) {
        const Vec3f& n = triangle.normal[k];
        const Vec3f& p = *triangle.vertex[k];
        const float normal[3] = {n.x, n.y, n.z};
        const float position[3] = {p.x, p.y, p.z};
        m_device->TexCoord2d(triangle.texCoord[k].u, triangle.texCoord[k].v);
        m_device->Normal3fv(normal);
        m_device->Vertex3fv(position);
    }
    m_device->End();
    m_device->Disable(SD_TEXTURE_2D);
    m_device->BindTexture(SD_TEXTURE_2D, 0);
    return 1;
}

void SoftHeadRenderer::EndFrame() {
    if (!m_inFrame) {
        return;
    }
    m_device->Finish();
    m_inFrame = 0;
}

int32_t SoftHeadRenderer::ReadFrame(void* out) {
    if (out == nullptr) {
        return 0;
    }
    int32_t viewport[4] = {0, 0, 0, 0};
    m_device->GetIntegerv(SD_GET_VIEWPORT, viewport);
    m_device->ReadPixels(0, 0, viewport[2], viewport[3], SD_RGBA, SD_UNSIGNED_BYTE, out);
    return m_device->GetError() == SD_NO_ERROR ? 1 : 0;
}
