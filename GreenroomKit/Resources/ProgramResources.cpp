/*
 * Exposes the linked-in resource table as a read-only span, without copying it.
 */
#include "ProgramResources.h"

extern "C" {
extern const unsigned char PvProgramResourceTable[];
extern const unsigned long PvProgramResourceTableSize;
}

std::span<const uint8_t> ProgramResourceTable() {
    return {PvProgramResourceTable, PvProgramResourceTableSize};
}
