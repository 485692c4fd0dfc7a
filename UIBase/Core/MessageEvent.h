// A posted window message as a Qt event: message, wParam, lParam and a value
// the event owns (a path or a record is copied in, so it outlives its
// sender's buffer). Never a pointer into the sender.
#pragma once

#include <QEvent>
#include <string>

#include "AfxTypes.h"

struct AfxMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string value;
};

class AfxMessageEvent : public QEvent {
public:
    explicit AfxMessageEvent(AfxMessage message) : QEvent(EventType()), message_(std::move(message)) {}
    static QEvent::Type EventType();
    const AfxMessage& Message() const { return message_; }

private:
    AfxMessage message_;
};
