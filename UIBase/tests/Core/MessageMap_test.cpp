// Message maps: order of entries, base-class fall-through, update handlers
// that gate user commands, and message handlers with and without a value.
#include <gtest/gtest.h>

#include <vector>

#include "CmdTarget.h"
#include "CmdUI.h"

namespace {

// Routes commands, notifications and messages through the maps of a base and a derived target
// without making any window. Most handlers append a label and an id to a shared list, so a test
// can tell which entry was chosen and in what order; others answer through a result or a UI
// object. Each test starts from a fresh target, sends its input through one of the dispatch calls
// and checks both the returned flag and what the handlers left behind.
class BaseTarget : public CCmdTarget {
public:
    std::vector<std::pair<const char*, UINT>> calls;
    void OnBaseOnly() { calls.push_back({"base", 33020}); }
    void OnBaseOverridden() { calls.push_back({"base", 33021}); }
    DECLARE_MESSAGE_MAP()
};

// The id 33021 is also in the derived map, while 33020 is only here; together they show hiding and
// fall-through.
BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
    ON_COMMAND(33020, OnBaseOnly)
    ON_COMMAND(33021, OnBaseOverridden)
END_MESSAGE_MAP()

class Target : public BaseTarget {
public:
    bool openEnabled = true;
    std::string lastValue;

    // Receives the id that matched, unlike the handlers that log a constant, so the log shows
    // which member of the range was sent.
    void OnRange(UINT id) { calls.push_back({"range", id}); }
    void OnSingle() { calls.push_back({"single", 33012}); }
    void OnDerived() { calls.push_back({"derived", 33021}); }
    void OnOpen() { calls.push_back({"open", 40}); }
    void OnSave() { calls.push_back({"save", 41}); }
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(openEnabled); }
    // Sets only the check mark and leaves the enabled state alone.
    void OnUpdateRange(CCmdUI* ui) { ui->SetCheck(ui->m_nID == 51); }
    void OnSelChange() { calls.push_back({"selchange", 60}); }
    void OnItemChanged(NMHDR* header, LRESULT* result) {
        calls.push_back({"notify", static_cast<UINT>(header->idFrom)});
        *result = 5;
    }
    // Returns the sum so that a test can see both parameters arrive: 3 and 4 give 7.
    LRESULT OnPlain(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
    LRESULT OnValue(WPARAM, LPARAM, const std::string& value) {
        lastValue = value;
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

// The order of entries matters: the range 33011 to 33014 stands before the single 33012, so
// OnRange takes that id and OnSingle is not reached.
BEGIN_MESSAGE_MAP(Target, BaseTarget)
    ON_COMMAND_RANGE(33011, 33014, OnRange)
    ON_COMMAND(33012, OnSingle)
    ON_COMMAND(33021, OnDerived)
    ON_COMMAND(40, OnOpen)
    ON_UPDATE_COMMAND_UI(40, OnUpdateOpen)
    ON_COMMAND(41, OnSave)
    ON_UPDATE_COMMAND_UI_RANGE(50, 52, OnUpdateRange)
    ON_CBN_SELCHANGE(60, OnSelChange)
    ON_NOTIFY(101, 70, OnItemChanged)
    ON_MESSAGE(WM_USER + 1, OnPlain)
    ON_MESSAGE(WM_USER + 2, OnValue)
END_MESSAGE_MAP()

using Calls = std::vector<std::pair<const char*, UINT>>;

TEST(MessageMap, FirstMatchingEntryWinsAndBaseMapsAreSearchedAfter) {
    Target t;
    EXPECT_TRUE(t.OnCmdMsg(33012, CN_COMMAND, nullptr));  // the range comes first
    EXPECT_TRUE(t.OnCmdMsg(33014, CN_COMMAND, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(33021, CN_COMMAND, nullptr));  // the derived entry hides the base's
    EXPECT_TRUE(t.OnCmdMsg(33020, CN_COMMAND, nullptr));  // only the base has it
    // One past the upper end of the range, and in neither map, so the list stays at four calls.
    EXPECT_FALSE(t.OnCmdMsg(33015, CN_COMMAND, nullptr));
    ASSERT_EQ(t.calls.size(), 4u);
    EXPECT_STREQ(t.calls[0].first, "range");
    EXPECT_EQ(t.calls[0].second, 33012u);
    EXPECT_EQ(t.calls[1].second, 33014u);
    EXPECT_STREQ(t.calls[2].first, "derived");
    EXPECT_STREQ(t.calls[3].first, "base");
}

TEST(MessageMap, NotificationCodesAreMatchedWithTheId) {
    Target t;
    // The only entry for id 60 is for CBN_SELCHANGE, so the same id with CN_COMMAND finds nothing.
    EXPECT_FALSE(t.OnCmdMsg(60, CN_COMMAND, nullptr));  // a click is not a selection change
    EXPECT_TRUE(t.OnCmdMsg(60, static_cast<int>(CBN_SELCHANGE), nullptr));
    EXPECT_FALSE(t.OnCmdMsg(40, static_cast<int>(CBN_SELCHANGE), nullptr));
    EXPECT_EQ(t.calls.size(), 1u);
}

TEST(MessageMap, NotificationsMatchTheirCodeAndSender) {
    Target t;
    NMHDR header;
    header.idFrom = 70;
    header.code = 101;
    LRESULT result = 0;
    EXPECT_TRUE(t.DispatchNotify(&header, &result));
    // The 5 is written by the handler through the result pointer.
    EXPECT_EQ(result, 5);
    // Code and sender are changed one at a time, so each mismatch alone is enough to refuse the
    // notification.
    header.code = 102;
    EXPECT_FALSE(t.DispatchNotify(&header, &result));
    header.code = 101;
    header.idFrom = 71;
    EXPECT_FALSE(t.DispatchNotify(&header, &result));
    EXPECT_EQ(t.calls, (Calls{{"notify", 70}}));
}

TEST(MessageMap, UserCommandsRunOnlyWhenLeftEnabled) {
    Target t;
    t.openEnabled = false;
    // The update handler disables the command, so OnOpen does not run; the final list holds just
    // one open call, from the second try.
    EXPECT_FALSE(AfxRunUserCommand(&t, 40));
    t.openEnabled = true;
    EXPECT_TRUE(AfxRunUserCommand(&t, 40));
    EXPECT_TRUE(AfxRunUserCommand(&t, 41));      // no update handler, a command handler
    EXPECT_FALSE(AfxRunUserCommand(&t, 33099));  // nothing handles it
    EXPECT_EQ(t.calls, (Calls{{"open", 40}, {"save", 41}}));
}

TEST(MessageMap, UpdateRangeSeesEachId) {
    Target t;
    for (UINT id : {50u, 51u, 52u}) {
        CTestCmdUI ui;
        ui.m_nID = id;
        // An update handler exists for these ids, so the TRUE argument does not disable them. Id
        // 53 below has no handler of either kind and ends up disabled.
        EXPECT_TRUE(ui.DoUpdate(&t, TRUE));
        EXPECT_EQ(ui.m_nCheck, id == 51 ? 1 : 0);
        EXPECT_TRUE(ui.m_bEnabled);
    }
    CTestCmdUI none;
    none.m_nID = 53;
    EXPECT_FALSE(none.DoUpdate(&t, TRUE));
    EXPECT_FALSE(none.m_bEnabled);  // disabled: nobody handles it
}

TEST(MessageMap, MessageHandlersTakeParametersAndTheCarriedValue) {
    Target t;
    LRESULT result = 0;
    EXPECT_TRUE(t.DispatchMessageMap(AfxMessage{WM_USER + 1, 3, 4, {}}, &result));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(t.DispatchMessageMap(AfxMessage{WM_USER + 2, 0, 0, "C:/shows/a.pvp"}, &result));
    EXPECT_EQ(t.lastValue, "C:/shows/a.pvp");
    // No entry has this number, so the call reports the message as unhandled.
    EXPECT_FALSE(t.DispatchMessageMap(AfxMessage{WM_USER + 3, 0, 0, {}}, &result));
}

}  // namespace
