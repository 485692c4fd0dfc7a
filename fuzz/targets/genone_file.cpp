// A genone file in any of its forms, then a sound state file over it, and a
// frame scored through both.
#include "AcousticWalk.h"

PV_FUZZ_TARGET(data, size) {
    std::string path = FuzzInputFile(data, size, "Genone");
    GenoneMgr genones(path.c_str());
    acousticwalk::ScoreGenones(genones);
    std::string statePath =
        FuzzInputFile(reinterpret_cast<const uint8_t*>(acousticwalk::kStates),
                      sizeof acousticwalk::kStates - 1, "State");
    StateMgr states(statePath.c_str(), &genones);
    acousticwalk::ScoreStates(states);
}
