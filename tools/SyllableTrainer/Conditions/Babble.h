// Other speech behind a recording: espeak-ng's voices of other languages
// reading sentences, several at once. The training's talkers and those of
// the held-out set are different voices saying different texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// count samples at the recognizer's rate of kTalkers voices from the pool,
// each from an offset drawn from seed, summed (not yet at any level).
std::vector<float> MakeBabble(bool heldOutTalkers, size_t count, uint32_t seed);

// Speaks both pools now (a worker does so before its first item, so that
// every worker's pools are the same).
void PrepareBabble();
