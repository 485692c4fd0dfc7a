// A head animation's show as the program loads it from its package: the
// speech copied and its format taken, then the five tracks.
#pragma once

#include "ShowData.h"
#include "ShowPackage.h"

// Fills `show` from the package's elements; an element the package lacks
// leaves its part empty, one that cannot be read is left out.
void LoadShowOfPackage(const ShowPackage& package, ShowData& show);
