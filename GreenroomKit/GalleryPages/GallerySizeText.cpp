/*
 * Fills size and unit into a status text by plain substitution, so a text without the placeholders
 * comes back unchanged.
 */
#include "GallerySizeText.h"

QString FillSizeText(QString text, double size, bool decimalBytes) {
    if (size > 1000000) {
        // Width 5 pads short numbers: 2500000 gives " 2.50".
        text.replace("0000", QString::asprintf("%5.2f", size * 0.000001));
        text.replace("KB", "MB");
    } else if (size > 1000) {
        text.replace("0000", QString::asprintf("%5.2f", size * 0.001));
    } else {
        text.replace("0000", decimalBytes ? QString::asprintf("%5.2f", size)
                                          : QString::asprintf("%d", static_cast<int>(size)));
        text.replace("KB", "B");
    }
    return text;
}
