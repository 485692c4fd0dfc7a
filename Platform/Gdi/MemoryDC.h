// A memory device context: the surface that drawing goes to and copies come
// from is the bitmap selected into it. The DC borrows that bitmap; whoever
// selects one selects the previous one back before freeing it. Not locked:
// its users share it under a lock of their own.
#pragma once

#include "DeviceContext.h"
#include "DibSection.h"

class MemoryDC : public DeviceContext {
public:
    MemoryDC() = default;

    // Selects bitmap (null: none) and hands back the one it held before.
    DibSection* SelectBitmap(DibSection* bitmap) {
        DibSection* previous = m_selected;
        m_selected = bitmap;
        return previous;
    }
    DibSection* GetSelectedBitmap() const { return m_selected; }

private:
    DibSection* m_selected = nullptr;
};
