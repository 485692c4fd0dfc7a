/*
 * Routes commands, notifications and messages to handlers through chained message maps. Each
 * dispatcher looks up an entry with FindEntry, packs its arguments into an AfxDispatch and calls
 * the entry; without a match it answers FALSE and calls nothing.
 */
#include "CmdTarget.h"

#include "CmdUI.h"

const AfxMessageMap* CCmdTarget::GetThisMessageMap() {
    // The root map has no base, which ends the walk in FindEntry.
    static const AfxMessageMap map{nullptr, {}};
    return &map;
}

const AfxMsgMapEntry* CCmdTarget::FindEntry(AfxMsgMapEntry::Kind single, AfxMsgMapEntry::Kind range,
                                            UINT code, UINT id) const {
    // Starts at the most derived class, so its entry hides a base class's entry for the same code
    // and id.
    for (const AfxMessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AfxMsgMapEntry& e : map->entries) {
            if ((e.kind == single || e.kind == range) && e.code == code && e.MatchesId(id)) return &e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL probeOnly) {
    AfxDispatch d;
    d.id = nID;
    d.cmdUI = pCmdUI;
    const AfxMsgMapEntry* e =
        nCode == CN_UPDATE_COMMAND_UI
            ? FindEntry(AfxMsgMapEntry::UpdateUI, AfxMsgMapEntry::UpdateUIRange, 0, nID)
            : FindEntry(AfxMsgMapEntry::Command, AfxMsgMapEntry::CommandRange,
                        static_cast<UINT>(nCode), nID);
    if (!e) return FALSE;
    // A probe only learns whether a handler exists.
    if (!probeOnly) e->call(this, d);
    return TRUE;
}

BOOL CCmdTarget::DispatchNotify(NMHDR* header, LRESULT* result) {
    return DispatchNotify(header, result, static_cast<UINT>(header->idFrom));
}

BOOL CCmdTarget::DispatchNotify(NMHDR* header, LRESULT* result, UINT senderId) {
    // Notifications have no range kind, so the same kind is passed twice.
    const AfxMsgMapEntry* e = FindEntry(AfxMsgMapEntry::Notify, AfxMsgMapEntry::Notify, header->code, senderId);
    if (!e) return FALSE;
    AfxDispatch d;
    d.id = senderId;
    d.notify = header;
    d.result = result;
    e->call(this, d);
    return TRUE;
}

BOOL CCmdTarget::DispatchMessageMap(const AfxMessage& message, LRESULT* result) {
    const AfxMsgMapEntry* e =
        FindEntry(AfxMsgMapEntry::Message, AfxMsgMapEntry::Message, 0, message.message);
    if (!e) return FALSE;
    AfxDispatch d;
    d.id = message.message;
    d.message = &message;
    *result = e->call(this, d);
    return TRUE;
}

BOOL AfxRunUserCommand(CCmdTarget* target, UINT nID) {
    CTestCmdUI state;
    state.m_nID = nID;
    // The update handler decides first: a command left disabled is not run.
    state.DoUpdate(target, TRUE);
    if (!state.m_bEnabled) return FALSE;
    return target->OnCmdMsg(nID, CN_COMMAND, nullptr);
}
