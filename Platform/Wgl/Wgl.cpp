/*
 * Gives device contexts OpenGL rendering through OSMesa, which draws into ordinary memory. The
 * calls build on each other: a DC gets its pixel format once, a context copies that format when
 * created, and making it current binds it to the pixels of a DC with the same format. Each thread
 * remembers its own current context, while the owner stored in a context, guarded by one lock,
 * keeps two threads from holding it. Presenting applies to window DCs; a memory DC's bitmap is
 * drawn into directly.
 */
#include "Wgl.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <mutex>
#include <thread>

#include "MemoryDC.h"
#include "WindowDC.h"

struct GlContext {
    OSMesaContext mesa = nullptr;
    // Copied from the DC at creation and not changed afterwards; wglMakeCurrent refuses a DC whose
    // format differs.
    int format = 0;
    std::thread::id owner;  // the thread it is current on; none when not current
    // Set only once Mesa has bound the context, and cleared on release; SwapBuffers compares it
    // with its own DC.
    HDC dc = nullptr;
};

namespace {

// Format numbers start at 1 because 0 means "no format" in the calls below.
constexpr int kWindowFormat = 1;
constexpr int kBitmapFormat = 2;
constexpr int kFormatCount = 2;
constexpr BYTE kDepthBits = 24;

// Guards every context's owner, so two threads cannot both take one.
std::mutex& OwnerLock() {
    static std::mutex lock;
    return lock;
}

thread_local HGLRC t_current = nullptr;

PIXELFORMATDESCRIPTOR Describe(int format) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_SUPPORT_OPENGL |
                  (format == kWindowFormat ? PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER
                                           : PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI);
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = pfd.cAlphaBits = 8;
    // The shifts match OSMESA_BGRA bytes read as a little-endian DWORD: blue is the lowest byte,
    // so pure red with zero alpha is 0x00FF0000.
    pfd.cBlueShift = 0;
    pfd.cGreenShift = 8;
    pfd.cRedShift = 16;
    pfd.cAlphaShift = 24;
    pfd.cDepthBits = kDepthBits;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

bool SuitsDC(HDC dc, int format) {
    if (format == kWindowFormat) {
        return dynamic_cast<WindowDC*>(dc) != nullptr;
    }
    return format == kBitmapFormat && dynamic_cast<MemoryDC*>(dc) != nullptr;
}

// The pixels the DC shows now, bottom-up unless topDown is set.
void* SurfaceOf(HDC dc, int32_t& width, int32_t& height, bool& topDown) {
    topDown = false;
    if (auto* window = dynamic_cast<WindowDC*>(dc)) {
        return window->GetBackBuffer(width, height);
    }
    auto* memory = dynamic_cast<MemoryDC*>(dc);
    DibSection* dib = memory != nullptr ? memory->GetSelectedBitmap() : nullptr;
    if (dib == nullptr) {
        return nullptr;
    }
    width = dib->GetWidth();
    height = dib->GetHeight();
    // A negative biHeight marks a DIB whose first row is the top one, for example -480 for 480
    // rows.
    topDown = dib->GetHeader().biHeight < 0;
    return dib->GetBits();
}

// Mesa lets go before the owner is cleared, so another thread cannot claim the context while it is
// still bound here. t_current is reset last because the lines before it still need it.
void ReleaseCurrent() {
    if (t_current == nullptr) {
        return;
    }
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    std::lock_guard<std::mutex> guard(OwnerLock());
    t_current->owner = std::thread::id();
    t_current->dc = nullptr;
    t_current = nullptr;
}

}  // namespace

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    if (dc == nullptr || request == nullptr || request->iPixelType != PFD_TYPE_RGBA) {
        return 0;
    }
    // Flags outside this set are ignored. Format 1 has 0x25 and format 2 has 0x38, so window plus
    // OpenGL (0x24) gives 1, while adding GDI (0x34) fits neither and gives 0.
    const DWORD wanted = request->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP |
                                             PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL |
                                             PFD_DOUBLEBUFFER);
    // Both formats have the same bits, so the flags alone decide.
    for (int format = 1; format <= kFormatCount; ++format) {
        if ((Describe(format).dwFlags & wanted) == wanted) {
            return format;
        }
    }
    return 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (dc == nullptr || !SuitsDC(dc, format)) {
        return 0;
    }
    if (dc->GetPixelFormatIndex() != 0) {
        return dc->GetPixelFormatIndex() == format ? 1 : 0;
    }
    dc->SetPixelFormatIndex(format);
    return 1;
}

int GetPixelFormat(HDC dc) {
    return dc != nullptr ? dc->GetPixelFormatIndex() : 0;
}

int DescribePixelFormat(HDC, int format, UINT size, PIXELFORMATDESCRIPTOR* out) {
    // The count is returned even when nothing is filled in, so a null out can be used to ask for
    // it.
    if (out != nullptr && format >= 1 && format <= kFormatCount &&
        size >= sizeof(PIXELFORMATDESCRIPTOR)) {
        *out = Describe(format);
    }
    return kFormatCount;
}

HGLRC wglCreateContext(HDC dc) {
    if (dc == nullptr || dc->GetPixelFormatIndex() == 0) {
        return nullptr;
    }
    // The zeros ask for no stencil and no accumulation bits, and the null means no objects are
    // shared with another context.
    OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_BGRA, kDepthBits, 0, 0, nullptr);
    if (mesa == nullptr) {
        return nullptr;
    }
    auto* context = new GlContext;
    context->mesa = mesa;
    context->format = dc->GetPixelFormatIndex();
    return context;
}

BOOL wglDeleteContext(HGLRC context) {
    if (context == nullptr) {
        return 0;
    }
    if (context == t_current) {
        ReleaseCurrent();
    }
    {
        std::lock_guard<std::mutex> guard(OwnerLock());
        // A context current here was released above, so an owner still set is another thread.
        if (context->owner != std::thread::id()) {
            return 0;
        }
    }
    OSMesaDestroyContext(context->mesa);
    delete context;
    return 1;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    if (context == nullptr) {
        ReleaseCurrent();
        return 1;
    }
    if (dc == nullptr || dc->GetPixelFormatIndex() != context->format) {
        return 0;
    }
    int32_t width = 0, height = 0;
    bool topDown = false;
    void* pixels = SurfaceOf(dc, width, height, topDown);
    if (pixels == nullptr || width < 1 || height < 1) {
        return 0;
    }
    {
        // Claimed before Mesa binds it, so no other thread can bind it too.
        std::lock_guard<std::mutex> guard(OwnerLock());
        // The owning thread may bind again, which is how a context picks up a newly selected DIB
        // or a resized back buffer.
        if (context->owner != std::thread::id() && context->owner != std::this_thread::get_id()) {
            return 0;
        }
        context->owner = std::this_thread::get_id();
    }
    // The old context is released only after the new one is claimed, so a refused claim leaves the
    // old one current.
    if (t_current != nullptr && t_current != context) {
        ReleaseCurrent();
    }
    // From here on a failure leaves the thread with no current context.
    if (!OSMesaMakeCurrent(context->mesa, pixels, GL_UNSIGNED_BYTE, width, height)) {
        std::lock_guard<std::mutex> guard(OwnerLock());
        context->owner = std::thread::id();
        context->dc = nullptr;
        if (t_current == context) {
            t_current = nullptr;
        }
        return 0;
    }
    // Applies to the current context, so it has to follow the bind.
    OSMesaPixelStore(OSMESA_Y_UP, topDown ? 0 : 1);
    std::lock_guard<std::mutex> guard(OwnerLock());
    context->dc = dc;
    t_current = context;
    return 1;
}

HGLRC wglGetCurrentContext() {
    return t_current;
}

HDC wglGetCurrentDC() {
    return t_current != nullptr ? t_current->dc : nullptr;
}

BOOL SwapBuffers(HDC dc) {
    auto* window = dynamic_cast<WindowDC*>(dc);
    if (window == nullptr || dc->GetPixelFormatIndex() != kWindowFormat) {
        return 0;
    }
    if (t_current != nullptr && t_current->dc == dc) {
        glFinish();  // the back buffer holds the frame only once Mesa has drawn it
    }
    window->Present();
    return 1;
}
