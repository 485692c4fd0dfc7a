// The sample shows a new user builds the gallery from: two head definition
// packs (the default mesh under faces of other colours), two head animation
// packs (other speech, expressions, head motion and backgrounds) and a
// project of each head with one animation, written into `stage`/Samples.
// Loose elements go into `work`/Samples.
#pragma once

#include <string>
#include <vector>

// The file names written, in Samples/.
std::vector<std::string> SampleFileNames();

// The mesh must already be in `work` (MaleHead.mesh) and the teeth in
// `stage`/Teeth.
bool WriteSampleShows(const std::string& stage, const std::string& work);
