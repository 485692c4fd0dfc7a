// Qt keys as the virtual-key codes that accelerator tables are written in.
#pragma once

#include <cstdint>

uint16_t VirtualKeyOf(int qtKey);
