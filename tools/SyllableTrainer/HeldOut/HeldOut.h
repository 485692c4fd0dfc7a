// The held-out speech that judges a model set: espeak-ng variants and rates
// and festival voices the training never hears, written as waves with the
// synthesiser's syllable times (heldout/NNN.wav and NNN.txt; the tests'
// small set listed in heldout/small.txt), and about ten seconds of it for
// the benchmark (Bench.wav and Bench.txt).
#pragma once

#include <string>

// Into work (also the current folder: the front end's scratch waves); with
// keepEvery above 1 only every keepEvery-th recording. False with a message
// on standard error.
bool WriteHeldOutSpeech(const std::string& work, int keepEvery);
