// Number lists of the model readers: tokens split on blanks and line ends.
#pragma once

// Stores at most max values into out and returns how many were stored. A
// token converts from its leading digits (none: 0), as atoi and atof do.
int ParseIntList(const char* text, int max, int* out);
int ParseFloatList(const char* text, int max, float* out);

// atof in the C locale whatever the process's: a host that set a locale
// with a decimal comma would otherwise read "0.707" as 0. (atoi reads its
// digits alike in every locale.)
double ParseDecimal(const char* text);
