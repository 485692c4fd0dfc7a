// The sizes of the status bars of the gallery pages and the query pane, in
// decimal units: "0000" of a status text becomes the size and its unit text
// "KB" becomes the unit that fits (MB above 1,000,000 bytes, KB above 1000,
// B else).
#pragma once

#include <QString>

// `text` with the size filled in: two decimals in MB and KB; bytes as a
// whole number, or with two decimals too when `decimalBytes` is set (the
// selection's pane).
QString FillSizeText(QString text, double size, bool decimalBytes);
