// A state file in any of its forms over a sound genone file, and a frame
// scored through every state.
#include "AcousticWalk.h"

PV_FUZZ_TARGET(data, size) {
    std::string genonePath =
        FuzzInputFile(reinterpret_cast<const uint8_t*>(acousticwalk::kGenones),
                      sizeof acousticwalk::kGenones - 1, "Genone");
    GenoneMgr genones(genonePath.c_str());
    if (genones.Count() != 1) {
        FuzzFinding("the fixed genone file does not load");
    }
    std::string path = FuzzInputFile(data, size, "State");
    StateMgr states(path.c_str(), &genones);
    acousticwalk::ScoreStates(states);
}
