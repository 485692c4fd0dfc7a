// The viseme track of a head animation pack.
#include "TrackWalk.h"

PV_FUZZ_TARGET(data, size) {
    FuzzTrack(data, size, ReadVisemeTrack);
}
