// The tests' resource table (data/fixture.rc), made the resource handle.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "AfxResources.h"
#include "ResourceLibrary.h"

extern "C" {
// C linkage keeps these two names unmangled, so they must be defined with C linkage as well. The
// size is in bytes, as the span built below takes it.
extern const unsigned char PvFixtureResourceTable[];
extern const unsigned long PvFixtureResourceTableSize;
}

inline constexpr unsigned kFixtureFrame = 101;
inline constexpr unsigned kFixtureDialog = 300;
inline constexpr unsigned kFixtureDialogOther = 301;
inline constexpr unsigned kFixturePageOne = 310;
inline constexpr unsigned kFixturePageTwo = 311;
inline constexpr unsigned kFixtureToolBar = 400;
inline constexpr unsigned kFixtureHotStrip = 401;
inline constexpr unsigned kCmdNew = 200;
inline constexpr unsigned kCmdOpen = 201;
inline constexpr unsigned kCmdSave = 202;

inline const ResourceLibrary& FixtureResources() {
    // Built on the first call and kept until the program ends, so the raw pointer handed over
    // below stays valid between tests.
    static std::unique_ptr<ResourceLibrary> library = ResourceLibrary::FromTable(
        std::span<const uint8_t>(PvFixtureResourceTable, PvFixtureResourceTableSize));
    // Set again on each call, so a test that calls this first has its dialogs looked up in the
    // fixture table.
    AfxSetResourceHandle(library.get());
    return *library;
}
