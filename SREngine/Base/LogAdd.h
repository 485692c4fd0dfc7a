// ln(e^a + e^b) by table, for summing log likelihoods.
#pragma once

inline constexpr int kLogAddTableSize = 8192;
inline constexpr int kLogAddStepsPerUnit = 512;  // the table covers differences 0 .. <16

// hi + table[trunc(512 (hi - lo))], or hi when the two lie 16 or more apart.
double LogAdd(double a, double b);

// Entry i = ln(1 + e^(-i/512)); built on first use, by whichever thread comes first.
const float* LogAddTable();
