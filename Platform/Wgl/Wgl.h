// The OpenGL binding of device contexts, in the shape of the Windows one,
// drawn by Mesa off screen (OSMesa). A memory DC is drawn into straight: the
// context renders into the 32-bit DIB selected in it, bottom-up rows as the
// DIB keeps them. A window DC is double-buffered: the context renders into
// the DC's back buffer, and SwapBuffers hands that to the window.
//
// Two pixel formats are offered, both 32-bit BGRA with 24 depth bits:
// 1 draws to a window, double-buffered; 2 draws to a bitmap. A choice takes
// the format with the asked flags and the closest bits, so 32 depth bits
// asked get 24.
//
// A context is current on at most one thread. OpenGL calls go to the
// context current on the calling thread.
#pragma once

#include "DeviceContext.h"
#include "WinTypes.h"

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

#pragma pack(push, 1)
struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
#pragma pack(pop)

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

struct GlContext;
using HGLRC = GlContext*;
using HDC = DeviceContext*;

// The best format for the request, or 0 when none has its flags or it asks
// for another pixel type than RGBA.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
// Once per DC, and only a format for its kind of surface (window formats for
// a window DC, bitmap formats for a memory DC). Setting the DC's own format
// again succeeds.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
// The DC's format, 0 when none is set.
int GetPixelFormat(HDC dc);
// Fills out (when not null and format is valid) and returns the number of formats.
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* out);

// A context for the DC's pixel format, or null (no format, no Mesa context).
HGLRC wglCreateContext(HDC dc);
// Deletes the context, releasing it first when it is current on this thread.
// FALSE when it is current on another thread.
BOOL wglDeleteContext(HGLRC context);
// Makes context current on this thread, drawing into dc's surface as it is
// now (the DIB selected in a memory DC, a window DC's back buffer at its
// client size). A null context releases the current one. FALSE when the
// context is current on another thread, the DC's format is not the
// context's, or the DC has no surface to draw on.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// A window DC: finishes the drawing when its context is current here, then
// presents the back buffer. FALSE for a DC that is not double-buffered.
BOOL SwapBuffers(HDC dc);
