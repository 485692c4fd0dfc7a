// Error reports: one line on standard error per report, flushed at once.
//   "Error [<tag> <code>] : <message>\n"
//   "FatalError [<tag> <code>] : <message>\n"
// Both return code, so a failing function can end with `return ReportError(...)`.
//
// A fatal report also raises a flag of the reporting thread: the export in
// progress on that thread clears it when it starts and tests it before it
// returns, so whatever abandoned its work below it makes the export fail.
// Exports on other threads (an abort, a syllable lookup) neither see nor
// clear it. Nothing ever exits.
#pragma once

#include <cstdint>

// Longest message kept; a longer one is cut, and the line still ends in "\n".
inline constexpr int kReportMessageMax = 1279;

int32_t ReportError(const char* tag, int32_t code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t ReportFatalError(const char* tag, int32_t code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void ClearFatalReport();
bool FatalReported();
