/*
 * Chooses the string that supplies a command's tip, then cuts the tip out of that string and
 * shortens it to fit.
 */
#include "CommandToolTip.h"

#include "ResourceIds.h"

UINT ToolTipStringId(UINT id, int currentView) {
    if (id != ID_NEW_CURRENT_FILE) return id;
    if (currentView < 0 || currentView > 2) return 0;
    return kNewFileTipFirst + static_cast<UINT>(currentView);
}

QString ToolTipFromString(const QString& text) {
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    QString tip = feed >= 0 ? text.mid(feed + 1) : text;
    if (tip.size() >= kToolTipBufferSize) {
        // One place stays free for the terminator: 80 units or more become 79, or 78 when a pair
        // straddles the cut.
        qsizetype cut = kToolTipBufferSize - 1;
        // A character of two UTF-16 units is kept whole or left out.
        if (tip.at(cut - 1).isHighSurrogate()) --cut;
        tip.truncate(cut);
    }
    return tip;
}
