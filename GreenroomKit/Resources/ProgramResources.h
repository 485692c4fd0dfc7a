// The resources built into the program file (its icon, the lock bitmaps, the
// progress animations, its version), as a resource table.
#pragma once

#include <cstdint>
#include <span>

std::span<const uint8_t> ProgramResourceTable();
