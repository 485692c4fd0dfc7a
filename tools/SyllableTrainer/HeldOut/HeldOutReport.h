// The trainer's held-out report: the model set just written recognises the
// held-out speech (in worker processes, through the library's exports) and
// the rows of HeldOutRows.h are printed on standard output, a syllable
// error per family and style, per rate and per recording condition.
#pragma once

#include <string>

bool ReportHeldOut(const std::string& set, const std::string& work);
