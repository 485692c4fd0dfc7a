/*
 * Draws a face model with OpenGL, in frames bracketed by BeginFrame and EndFrame, and does single
 * jobs such as making a texture outside them. One process-wide lock covers the OpenGL work: a
 * frame holds it, with the context current, from begin to end, and a Scope takes the same hold for
 * a job outside a frame. BeginFrame brings the slot textures up to the model's versions and sets
 * projection and camera; the draw calls return 0 unless a frame is open. In a picking frame,
 * drawing yields hit records, from which EndFrame reads two names. The lock belongs to a thread,
 * so a frame must end on the thread that began it.
 */
#include "GlHeadRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <mutex>

#include "WindowDC.h"

#ifndef GL_BGRA
// The Windows gl.h covers OpenGL 1.1, which has no name for this pixel order.
#define GL_BGRA 0x80E1
#endif

namespace {

constexpr double kDegreesPerRadian = 57.295776;
constexpr double kPerspectiveFovy = 30.0;
constexpr double kPerspectiveFar = 1000.0;
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 500.0;
// Lowest name on the stack for everything DrawModel sends. The triangle index goes on top of it,
// which makes the two-name records that ReadPick looks for.
constexpr GLuint kModelName = 3;

constexpr int32_t kFallbackSide = 2;
const uint8_t kFallbackTexels[kFallbackSide * kFallbackSide * kTextureSlotTexelBytes] = {};

// One lock for all OpenGL work in the process. A function-local static: made
// once whichever renderer comes first, never deleted under another.
std::recursive_mutex& GlLock() {
    static std::recursive_mutex lock;
    return lock;
}

int32_t g_rendererCount = 0;  // guarded by GlLock

}  // namespace

// Indexed by texture slot; DrawModel uses these colours when the polygon mode is not textured.
const GlHeadRenderer::SlotColour GlHeadRenderer::kSlotColours[kTextureSlotCount] = {
    {255, 255, 255}, {150, 150, 255}, {255, 150, 150}, {150, 150, 255}, {150, 255, 150},
    {128, 50, 50},   {50, 50, 50},    {255, 255, 255}, {255, 255, 255}, {0, 0, 0},
};

// The OpenGL lock with this renderer's context current, for work outside a
// frame; inside one (or another scope) it is held already.
class GlHeadRenderer::Scope {
public:
    // m_outer tells whether this scope took the hold itself; a nested one, or one inside a frame,
    // does nothing at either end. LockAndMakeCurrent returns with the OpenGL lock held even when
    // it fails, so the failure path has to unlock.
    explicit Scope(GlHeadRenderer& renderer) : m_renderer(renderer), m_outer(!renderer.m_holding) {
        if (m_outer) {
            m_renderer.m_holding = m_renderer.LockAndMakeCurrent();
            if (!m_renderer.m_holding) {
                GlLock().unlock();
                m_outer = false;
            }
        }
    }
    ~Scope() {
        if (m_outer) {
            // The context is detached before the unlock, because a context can be current on only
            // one thread at a time and the next thread to take the lock may need this one.
            m_renderer.m_holding = false;
            wglMakeCurrent(nullptr, nullptr);
            GlLock().unlock();
        }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Also true in a nested scope, where the outer holder has made the context current.
    bool IsCurrent() const { return m_renderer.m_holding; }

private:
    GlHeadRenderer& m_renderer;
    bool m_outer;
};

// A window DC's back buffer is sized under the window's render lock, which
// ranks before the OpenGL lock: it is taken first, and given back once the
// context is current, as nothing else in a frame needs it.
bool GlHeadRenderer::LockAndMakeCurrent() {
    std::recursive_mutex* renderLock = nullptr;
    // A device context that is not a WindowDC has no render lock and goes straight to the OpenGL
    // lock.
    if (auto* window = dynamic_cast<WindowDC*>(m_dc)) {
        renderLock = window->GetRenderLock();
        renderLock->lock();
    }
    GlLock().lock();
    // The OpenGL lock stays held whatever the result; on false the caller has to unlock it.
    bool current = m_context != nullptr && wglMakeCurrent(m_dc, m_context) != 0;
    if (renderLock != nullptr) {
        renderLock->unlock();
    }
    return current;
}

GlHeadRenderer::~GlHeadRenderer() {
    Release();
}

int32_t GlHeadRenderer::Init(HDC dc, FaceModel* model, int32_t bitmapMode, int32_t colourBits) {
    Release();
    if (dc == nullptr) {
        return 0;
    }
    std::unique_lock<std::recursive_mutex> guard(GlLock());
    // Windows lets the pixel format of a window be set only once, so a format that is already
    // there is kept and no new one is chosen.
    if (GetPixelFormat(dc) == 0) {
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_SUPPORT_OPENGL |
                      (bitmapMode ? PFD_DRAW_TO_BITMAP : PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER);
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = static_cast<BYTE>(std::clamp(colourBits, 0, 255));
        pfd.cDepthBits = 32;
        pfd.iLayerType = PFD_MAIN_PLANE;
        int format = ChoosePixelFormat(dc, &pfd);
        if (format == 0 || !SetPixelFormat(dc, format, &pfd)) {
            return 0;
        }
    }
    HGLRC context = wglCreateContext(dc);
    if (context == nullptr) {
        return 0;
    }
    // Given back before the Scope, which may take the window's render lock first. Keeping this
    // hold would take the two locks in the reverse order and could deadlock with another thread.
    guard.unlock();
    m_dc = dc;
    m_context = context;
    Scope scope(*this);
    if (!scope.IsCurrent()) {
        wglDeleteContext(context);
        m_dc = nullptr;
        m_context = nullptr;
        return 0;
    }
    m_bitmapMode = bitmapMode ? 1 : 0;
    // Set only once the context has proved usable. Release lowers the count only when this flag is
    // set, so a failed Init or a second Release leaves the count right.
    m_counted = true;
    ++g_rendererCount;

    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    // Makes glColor3ub set the material; otherwise the slot colours would have no effect under
    // lighting.
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    if (m_bitmapMode) {
        glDisable(GL_DITHER);
    }
    const GLfloat ambient0[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat diffuse0[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat specular0[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    const GLfloat ambient1[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const GLfloat diffuse1[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat specular1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular1);
    glPointSize(5.0f);
    // The scope above is still open, so CreateTexture and SetModel run under its hold and take no
    // lock of their own.
    m_fallbackTexture = CreateTexture(kFallbackSide, kFallbackSide, kFallbackTexels);
    SetModel(model);
    return 1;
}

void GlHeadRenderer::Release() {
    // The mutex is recursive, so this also succeeds on a thread with a frame open. The unlock in
    // the branch below then gives back the frame's level and leaves this one to the guard.
    std::lock_guard<std::recursive_mutex> guard(GlLock());
    if (m_inFrame) {
        // The frame's own hold on the lock goes with it.
        m_inFrame = 0;
        m_holding = false;
        m_picking = 0;
        GlLock().unlock();
    }
    if (m_context != nullptr) {
        // Detached only if it is this renderer's context, so another one that is current on this
        // thread stays so.
        if (wglGetCurrentContext() == m_context) {
            wglMakeCurrent(nullptr, nullptr);
        }
        wglDeleteContext(m_context);  // its textures go with it
        m_context = nullptr;
    }
    if (m_counted) {
        m_counted = false;
        --g_rendererCount;
    }
    m_dc = nullptr;
    m_fallbackTexture = 0;
    std::fill(std::begin(m_textureIds), std::end(m_textureIds), 0u);
    // Back to 0 with the names, so that a later context uploads again each slot whose model
    // version is not 0.
    std::fill(std::begin(m_textureVersions), std::end(m_textureVersions), 0u);
}

int32_t GlHeadRenderer::GetRendererCount() {
    std::lock_guard<std::recursive_mutex> guard(GlLock());
    return g_rendererCount;
}

// Needs this renderer's context current, as texture names are deleted in whichever context is
// current.
void GlHeadRenderer::DeleteSlotTextures() {
    for (TextureSlot slot = 0; slot < kTextureSlotCount; ++slot) {
        if (m_textureIds[slot] != 0) {
            GLuint id = m_textureIds[slot];
            glDeleteTextures(1, &id);
        }
        m_textureIds[slot] = 0;
        m_textureVersions[slot] = 0;
    }
}

void GlHeadRenderer::SetModel(FaceModel* model) {
    Scope scope(*this);
    if (scope.IsCurrent()) {
        // Two models can have equal version numbers. Without this, UpdateSlotTextures would take
        // the old model's picture for the new one's.
        DeleteSlotTextures();
    } else {
        // Without a context the names are gone with it.
        std::fill(std::begin(m_textureIds), std::end(m_textureIds), 0u);
        std::fill(std::begin(m_textureVersions), std::end(m_textureVersions), 0u);
    }
    m_model = model;
}

void GlHeadRenderer::SetDrawSavedPose(int32_t on, int32_t pose) {
    m_drawSavedPose = on ? 1 : 0;
    m_savedPose = pose;
}

int32_t GlHeadRenderer::SetPerspective(int32_t on) {
    // Refused inside a frame, whose projection BeginFrame has already set from the camera.
    if (m_inFrame) {
        return 0;
    }
    m_camera.perspective = on;
    return 1;
}

int32_t GlHeadRenderer::SetSquareOrtho(int32_t on) {
    if (m_inFrame) {
        return 0;
    }
    m_camera.squareOrtho = on;
    return 1;
}

void GlHeadRenderer::ResetCamera() {
    m_camera.Reset();
}

void GlHeadRenderer::ApplyPolygonMode() {
    glPolygonMode(GL_FRONT_AND_BACK, m_polygonMode == kWireframe ? GL_LINE : GL_FILL);
}

void GlHeadRenderer::SetPolygonMode(int32_t mode) {
    m_polygonMode = mode;
    // Outside a frame the mode is only remembered, since the context need not be current;
    // BeginFrame applies it.
    if (m_inFrame) {
        ApplyPolygonMode();
    }
}

void GlHeadRenderer::Resize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    Scope scope(*this);
    if (!scope.IsCurrent()) {
        return;
    }
    if (!m_camera.perspective && m_camera.squareOrtho) {
        // Uses the largest centred square: 640 x 480 gives side 480 at offset 80, 0.
        int32_t side = std::min(width, height);
        glViewport((width - side) / 2, (height - side) / 2, side, side);
    } else {
        glViewport(0, 0, width, height);
    }
    m_viewportChanged = 1;
}

uint32_t GlHeadRenderer::CreateTexture(int32_t width, int32_t height, const void* pixels) {
    if (pixels == nullptr || width < 1 || height < 1) {
        return 0;
    }
    Scope scope(*this);
    if (!scope.IsCurrent()) {
        return 0;
    }
    // Clears errors left by earlier calls, so that the check at the end sees only those of this
    // upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) {
        return 0;
    }
    // The binding in force is put back afterwards, so a texture made in the middle of a frame does
    // not change what is drawn next.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL's default minifying filter needs mipmaps. Only level 0 is loaded here, so with that
    // default the texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Texels are four bytes, so each row is a multiple of 4 and the pixels are read without
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // A failed upload gives up its name and returns 0, which TextureFor later turns into the
    // fallback.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        return 0;
    }
    return id;
}

uint32_t GlHeadRenderer::GetSlotTexture(TextureSlot slot) const {
    return IsValidTextureSlot(slot) ? m_textureIds[slot] : 0;
}

uint32_t GlHeadRenderer::TextureFor(TextureSlot slot) const {
    // The slot may be out of range, such as the -1 DrawModel uses for a triangle without a slot;
    // that too ends at the fallback.
    uint32_t id = GetSlotTexture(slot);
    return id != 0 ? id : m_fallbackTexture;
}

// Needs a model and a current context, both of which BeginFrame has checked. Slots whose version
// matches the stored one are skipped, so a slot that is still at version 0 has no texture made.
void GlHeadRenderer::UpdateSlotTextures() {
    for (TextureSlot slot = 0; slot < kTextureSlotCount; ++slot) {
        uint32_t version = static_cast<uint32_t>(m_model->GetTextureVersion(slot));
        if (version == m_textureVersions[slot]) {
            continue;
        }
        if (m_textureIds[slot] != 0) {
            GLuint id = m_textureIds[slot];
            glDeleteTextures(1, &id);
        }
        int32_t width = 0, height = 0;
        m_model->GetTextureSize(&width, &height, slot);
        m_textureIds[slot] = CreateTexture(width, height, m_model->GetTexture(slot));
        // Stored even when CreateTexture returned 0, so a slot without a usable picture is not
        // tried again every frame but only when its version changes.
        m_textureVersions[slot] = version;
    }
}

void GlHeadRenderer::SetProjection(int32_t picking, int32_t x, int32_t y) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A side below 1 counts as 1, which keeps the aspect ratio free of a division by zero.
    double w = viewport[2] < 1 ? 1.0 : viewport[2];
    double h = viewport[3] < 1 ? 1.0 : viewport[3];
    double aspect = w / h;
    double half = m_camera.viewSize / 2.0;

    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (picking) {
        // The buffer has to be set before BeginFrame switches to GL_SELECT. The pick matrix has to
        // come before the projection is multiplied in, as it narrows the view to a small square
        // around the point. x and y are OpenGL window coordinates, with y counted from the bottom.
        glSelectBuffer(kSelectBufferSize, m_selectBuffer);
        gluPickMatrix(x, y, kPickSide, kPickSide, viewport);
    }
    if (m_camera.perspective) {
        gluPerspective(kPerspectiveFovy, aspect, kNearPlane, kPerspectiveFar);
    } else if (m_camera.squareOrtho) {
        glOrtho(-half, half, -half, half, kNearPlane, kFarPlane);
    } else if (w <= h) {
        // viewSize spans the longer side and the shorter one shows less, so shapes are not
        // stretched: with viewSize 200 and a 200 x 400 viewport, y runs from -100 to 100 and x
        // from -50 to 50.
        glOrtho(-aspect * half, aspect * half, -half, half, kNearPlane, kFarPlane);
    } else {
        glOrtho(-half, half, -half / aspect, half / aspect, kNearPlane, kFarPlane);
    }
}

void GlHeadRenderer::BeginFrame(int32_t picking, int32_t x, int32_t y) {
    // A second begin is ignored, so the lock is taken once per frame and the single unlock in
    // EndFrame matches it.
    if (m_inFrame || m_context == nullptr) {
        return;
    }
    if (!LockAndMakeCurrent()) {
        GlLock().unlock();
        return;  // no surface to draw on: no frame
    }
    // The lock stays held from here until EndFrame or Release; this flag makes any Scope in
    // between leave it alone.
    m_holding = true;
    // Set before ApplyCamera below, which does nothing outside a frame.
    m_inFrame = 1;
    m_picking = picking ? 1 : 0;
    if (m_model != nullptr) {
        UpdateSlotTextures();
    }
    SetProjection(m_picking, x, y);
    ApplyCamera();
    if (m_picking) {
        glRenderMode(GL_SELECT);
    }
    // Has to follow the switch to GL_SELECT, because name stack calls are ignored in the other
    // render modes.
    glInitNames();
    ApplyPolygonMode();
}

int32_t GlHeadRenderer::EnableDepthTest(int32_t on) {
    if (!m_inFrame) {
        return 0;
    }
    if (on) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    return 1;
}

int32_t GlHeadRenderer::EnableBlend(int32_t on) {
    if (!m_inFrame) {
        return 0;
    }
    if (on) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    return 1;
}

void GlHeadRenderer::ApplyCamera() {
    if (!m_inFrame) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(m_camera.eye[0], m_camera.eye[1], m_camera.eye[2], m_camera.centre[0], m_camera.centre[1], m_camera.centre[2], 0.0, 1.0, 0.0);
}

void GlHeadRenderer::ApplyHeadTransform() {
    if (!m_inFrame) {
        return;
    }
    // Starts again from the camera matrix, so repeated calls do not pile up rotations.
    ApplyCamera();
    if (m_model == nullptr) {
        return;
    }
    Vec3f pivot, angles;
    m_model->GetPivot(pivot);
    m_model->GetHeadRotation(angles);
    // OpenGL applies these to a vertex in reverse order: the pivot is moved to the origin, the
    // head is turned about z, then x, then y, and the pivot is moved back. Without the two
    // translations the head would turn about the model's origin.
    glTranslatef(pivot.x, pivot.y, pivot.z);
    glRotatef(static_cast<GLfloat>(angles.y * kDegreesPerRadian), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<GLfloat>(angles.x * kDegreesPerRadian), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<GLfloat>(angles.z * kDegreesPerRadian), 0.0f, 0.0f, 1.0f);
    glTranslatef(-pivot.x, -pivot.y, -pivot.z);
}

bool GlHeadRenderer::CornerPosition(int32_t vertex, Vec3f& out) const {
    if (m_drawSavedPose) {
        return m_model->GetSavedVertex(m_savedPose, vertex, out) != 0;
    }
    return m_model->GetVertex(vertex, out) != 0;
}

// Uses m_model unchecked; DrawModel gets here only with a triangle count above 0, which needs a
// model.
void GlHeadRenderer::SendTriangle(int32_t n) {
    int32_t corners[3] = {0, 0, 0};
    m_model->GetTriangle(n, corners[0], corners[1], corners[2]);
    Vec3f p[3];
    for (int32_t k = 0; k < 3; ++k) {
        CornerPosition(corners[k], p[k]);
    }
    const int32_t count = m_polygonMode == kWireframe ? 4 : 3;  // a closed outline
    for (int32_t j = 0; j < count; ++j) {
        // In wireframe the fourth step wraps to corner 0, which closes the line strip.
        int32_t k = j % 3;
        float u = 0.0f, v = 0.0f;
        Vec3f normal;
        m_model->GetTexCoord(n, k, u, v);
        m_model->GetCornerNormal(n, k, normal);
        // Texture coordinate and normal come before the vertex, because glVertex3f takes up the
        // values current at that moment.
        glTexCoord2f(u, v);
        glNormal3f(normal.x, normal.y, normal.z);
        glVertex3f(p[k].x, p[k].y, p[k].z);
    }
}

int32_t GlHeadRenderer::DrawModel() {
    if (!m_inFrame) {
        return 0;
    }
    const bool textured = m_polygonMode == kTextured;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
    glPushName(kModelName);
    int32_t count = m_model != nullptr ? m_model->GetTriangleCount() : 0;
    // Names change only between primitives, so a picking frame or outlines
    // send each triangle on its own; otherwise a run of one slot is one block.
    const bool oneByOne = m_picking || m_polygonMode == kWireframe;
    const GLenum primitive = m_polygonMode == kWireframe ? GL_LINE_STRIP : GL_TRIANGLES;
    // Differs from -1 as well as from the valid slots, so the first triangle sets texture and
    // colour even when it has no slot.
    TextureSlot current = -2;  // no slot yet
    bool open = false;
    for (int32_t i = 0; i < count; ++i) {
        TextureSlot slot = -1;  // a slot the model cannot name has no texture
        m_model->GetTriangleTexture(i, slot);
        if (slot != current) {
            // A texture cannot be bound between glBegin and glEnd, so the open block is closed
            // first. Triangles with slots 0, 0, 1, 1, 0 go out as three blocks.
            if (open) {
                glEnd();
                open = false;
            }
            current = slot;
            glBindTexture(GL_TEXTURE_2D, TextureFor(current));
            const SlotColour& c =
                IsValidTextureSlot(current) ? kSlotColours[current] : SlotColour{0, 0, 0};
            if (textured) {
                // Textures are modulated by the current colour, so white leaves the texels as they
                // are.
                glColor3ub(255, 255, 255);
            } else {
                glColor3ub(c.r, c.g, c.b);
            }
        }
        if (oneByOne) {
            if (m_picking) {
                glPushName(static_cast<GLuint>(i));
            }
            glBegin(primitive);
            SendTriangle(i);
            glEnd();
            if (m_picking) {
                glPopName();
            }
            continue;
        }
        if (!open) {
            glBegin(primitive);
            open = true;
        }
        SendTriangle(i);
    }
    if (open) {
        glEnd();
    }
    glPopName();
    // Texturing and lighting are switched off again, so later drawing in the frame does not
    // inherit them.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (textured) {
        glDisable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
    }
    return 1;
}

int32_t GlHeadRenderer::DrawTriangle(const FaceTriangle& triangle, uint8_t r, uint8_t g, uint8_t b,
                                     TextureSlot slot) {
    if (!m_inFrame) {
        return 0;
    }
    // The corners are pointers and are checked before any OpenGL state changes, so a refusal
    // leaves nothing to undo.
    for (const Vec3f* corner : triangle.vertex) {
        if (corner == nullptr) {
            return 0;
        }
    }
    const bool textured = m_polygonMode == kTextured;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, TextureFor(slot));
        // Takes effect only while the caller has blending on through EnableBlend.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // In textured mode this colour tints the texels; otherwise it is the colour of the triangle
    // itself.
    glColor3ub(r, g, b);
    glBegin(GL_TRIANGLES);
    for (int32_t k = 0; k < 3; ++k) {
        const Vec3f& n = triangle.normal[k];
        const Vec3f& p = *triangle.vertex[k];
        glTexCoord2f(triangle.texCoord[k].u, triangle.texCoord[k].v);
        glNormal3f(n.x, n.y, n.z);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    if (textured) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    return 1;
}

// Each record is its name count, the least and greatest depth, then the
// names. Only the entries the buffer holds are read: after an overflow
// (hits -1) the records that fit count, and one cut off does not.
void GlHeadRenderer::ReadPick(int32_t hits, int32_t* name1, int32_t* name2) const {
    *name1 = 0;
    int32_t at = 0;
    // With hits at -1 the record count is unknown, so the loop runs until one of the two bounds
    // checks below stops it.
    for (int32_t record = 0; hits < 0 || record < hits; ++record) {
        if (at + 3 > kSelectBufferSize) {
            return;
        }
        uint32_t names = m_selectBuffer[at];
        // The check above ensures that the difference is not negative, so the cast cannot turn it
        // into a huge limit.
        if (names > static_cast<uint32_t>(kSelectBufferSize - at - 3)) {
            return;
        }
        // Only a record with both model name and triangle index counts, and the first one ends the
        // search. If there is none, name1 stays 0 and name2 is not written.
        if (names == 2) {
            *name1 = static_cast<int32_t>(m_selectBuffer[at + 3]);
            *name2 = static_cast<int32_t>(m_selectBuffer[at + 4]);
            return;
        }
        // A record takes 3 entries plus its names, so one with a single name at 0 puts the next at
        // 4.
        at += 3 + static_cast<int32_t>(names);
    }
}

void GlHeadRenderer::EndFrame(int32_t swap, int32_t* name1, int32_t* name2) {
    if (!m_inFrame) {
        return;
    }
    // The surface is read by others once the frame is over: all of it drawn.
    glFinish();
    if (m_picking) {
        // Back to drawing even when nobody asks for the pick, or every later
        // frame would only count hits.
        GLint hits = glRenderMode(GL_RENDER);
        if (name1 != nullptr && name2 != nullptr) {
            ReadPick(hits, name1, name2);
        }
        m_picking = 0;
    }
    // The flags are cleared and the context detached while the lock is still held, so the next
    // thread finds the renderer free.
    m_inFrame = 0;
    m_holding = false;
    wglMakeCurrent(nullptr, nullptr);
    GlLock().unlock();
    // Shown after the OpenGL lock is given back: the swap takes the window's
    // render lock, which ranks before it.
    if (swap && !m_bitmapMode) {
        // Init asks for a back buffer only when drawing to a window, so bitmap mode has nothing to
        // swap.
        SwapBuffers(m_dc);
    }
}
