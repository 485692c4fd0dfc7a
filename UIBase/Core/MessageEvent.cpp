/*
 * Registers one Qt event type on first use, then reuses it.
 */
#include "MessageEvent.h"

QEvent::Type AfxMessageEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
