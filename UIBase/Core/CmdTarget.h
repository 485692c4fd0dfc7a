// Command targets and their message maps. A class lists its handlers in an
// ordered table; look-up walks the class's table, then its base's, and the
// first entry that matches wins, so a range listed before a single id takes
// that id.
//
//   class CMyFrame : public CFrameWnd { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyFrame, CFrameWnd)
//       ON_COMMAND(ID_FILE_NEW, OnFileNew)
//       ON_COMMAND_RANGE(ID_VIEW_FIRST, ID_VIEW_LAST, OnView)
//       ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdateFileNew)
//       ON_MESSAGE(WM_SPLASH_CLOSE, OnSplashClose)
//   END_MESSAGE_MAP()
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "AfxTypes.h"
#include "MessageEvent.h"

class CCmdTarget;
class CCmdUI;

// What one dispatch hands its handler.
struct AfxDispatch {
    UINT id = 0;
    CCmdUI* cmdUI = nullptr;
    NMHDR* notify = nullptr;
    LRESULT* result = nullptr;
    const AfxMessage* message = nullptr;
};

struct AfxMsgMapEntry {
    enum Kind { Command, CommandRange, UpdateUI, UpdateUIRange, Notify, Message };
    Kind kind = Command;
    UINT code = 0;     // notification code of a command or notify entry
    UINT id = 0;       // the id, or the first of a range; the message of a Message entry
    UINT lastId = 0;   // the last of a range
    std::function<LRESULT(CCmdTarget*, const AfxDispatch&)> call;

    bool MatchesId(UINT wanted) const {
        return kind == CommandRange || kind == UpdateUIRange ? id <= wanted && wanted <= lastId
                                                             : id == wanted;
    }
};

struct AfxMessageMap {
    const AfxMessageMap* (*base)();
    std::vector<AfxMsgMapEntry> entries;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Routes a command (nCode CN_COMMAND or a control notification) or its
    // update (CN_UPDATE_COMMAND_UI with pCmdUI). With probeOnly nothing is
    // called: TRUE says a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL probeOnly = FALSE);

    // Routes a WM_NOTIFY to this target's map, by the sender's id (idFrom
    // unless given).
    BOOL DispatchNotify(NMHDR* header, LRESULT* result);
    BOOL DispatchNotify(NMHDR* header, LRESULT* result, UINT senderId);

    // The first Message entry for the message; TRUE when one ran.
    BOOL DispatchMessageMap(const AfxMessage& message, LRESULT* result);

    virtual const AfxMessageMap* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    static const AfxMessageMap* GetThisMessageMap();

    // The first matching entry in this object's tables, most derived first.
    const AfxMsgMapEntry* FindEntry(AfxMsgMapEntry::Kind single, AfxMsgMapEntry::Kind range,
                                    UINT code, UINT id) const;
};

// Runs a command that came from a menu, a toolbar or an accelerator: only
// when the target's update handler leaves it enabled (and, without an update
// handler, only when a command handler exists). TRUE when it ran.
BOOL AfxRunUserCommand(CCmdTarget* target, UINT nID);

// Entry makers for the map macros.
template <class T>
AfxMsgMapEntry AfxEntryCommand(UINT code, UINT id, void (T::*fn)()) {
    return {AfxMsgMapEntry::Command, code, id, id, [fn](CCmdTarget* t, const AfxDispatch&) -> LRESULT {
                (static_cast<T*>(t)->*fn)();
                return 0;
            }};
}

template <class T>
AfxMsgMapEntry AfxEntryCommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
    return {AfxMsgMapEntry::CommandRange, 0, first, last,
            [fn](CCmdTarget* t, const AfxDispatch& d) -> LRESULT {
                (static_cast<T*>(t)->*fn)(d.id);
                return 0;
            }};
}

template <class T>
AfxMsgMapEntry AfxEntryUpdate(UINT first, UINT last, bool range, void (T::*fn)(CCmdUI*)) {
    return {range ? AfxMsgMapEntry::UpdateUIRange : AfxMsgMapEntry::UpdateUI, 0, first, last,
            [fn](CCmdTarget* t, const AfxDispatch& d) -> LRESULT {
                (static_cast<T*>(t)->*fn)(d.cmdUI);
                return 0;
            }};
}

template <class T>
AfxMsgMapEntry AfxEntryNotify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
    return {AfxMsgMapEntry::Notify, code, id, id, [fn](CCmdTarget* t, const AfxDispatch& d) -> LRESULT {
                (static_cast<T*>(t)->*fn)(d.notify, d.result);
                return 0;
            }};
}

// A message handler takes (WPARAM, LPARAM), or (WPARAM, LPARAM, const
// std::string&) to receive the value the message carries.
template <class T, class Fn>
AfxMsgMapEntry AfxEntryMessage(UINT message, Fn fn) {
    return {AfxMsgMapEntry::Message, 0, message, message,
            [fn](CCmdTarget* t, const AfxDispatch& d) -> LRESULT {
                T* self = static_cast<T*>(t);
                const AfxMessage& m = *d.message;
                if constexpr (std::is_invocable_v<Fn, T*, WPARAM, LPARAM, const std::string&>)
                    return (self->*fn)(m.wParam, m.lParam, m.value);
                else
                    return (self->*fn)(m.wParam, m.lParam);
            }};
}

#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AfxMessageMap* GetThisMessageMap();           \
                                                               \
public:                                                        \
    const AfxMessageMap* GetMessageMap() const override;       \
                                                               \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const AfxMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AfxMessageMap* theClass::GetThisMessageMap() {                             \
        using ThisClass = theClass;                                                  \
        using TheBaseClass = baseClass;                                              \
        static const AfxMessageMap map{&TheBaseClass::GetThisMessageMap, std::vector<AfxMsgMapEntry>{

#define END_MESSAGE_MAP() \
    }};                   \
    return &map;          \
    }

#define ON_COMMAND(id, fn) AfxEntryCommand<ThisClass>(CN_COMMAND, (id), &ThisClass::fn),
#define ON_CONTROL(code, id, fn) AfxEntryCommand<ThisClass>((code), (id), &ThisClass::fn),
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_COMMAND_RANGE(first, last, fn) AfxEntryCommandRange<ThisClass>((first), (last), &ThisClass::fn),
#define ON_UPDATE_COMMAND_UI(id, fn) AfxEntryUpdate<ThisClass>((id), (id), false, &ThisClass::fn),
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) \
    AfxEntryUpdate<ThisClass>((first), (last), true, &ThisClass::fn),
#define ON_NOTIFY(code, id, fn) AfxEntryNotify<ThisClass>((code), (id), &ThisClass::fn),
#define ON_MESSAGE(message, fn) AfxEntryMessage<ThisClass>((message), &ThisClass::fn),
