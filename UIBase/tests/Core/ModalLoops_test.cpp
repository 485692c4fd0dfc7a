// Ending every modal loop at once: nested as a session's end finds them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "Dialog.h"
#include "MessageBox.h"
#include "ModalLoops.h"
#include "QtTestApp.h"

namespace {

constexpr int kWaitMs = 30000;  // for what must come: only a fault reaches it

// A dialog runs a yes/no box, which runs a menu; inside the menu's loop
// every modal loop is ended. Each returns in turn with the answer that does
// nothing, nothing opens while they unwind, and the work runs only once the
// outermost has returned.
TEST(ModalLoops, NestedLoopsEndInnermostFirstAndTheWorkWaitsForTheLast) {
    TestApp();
    std::vector<std::string> events;
    QDialog outer;
    outer.setModal(true);
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                ModalLoops::EndAll([&] { events.push_back("work"); });
                events.push_back("ending");
            });
            QMenu menu;
            menu.addAction("Open");
            menu.exec(QPoint(10, 10));
            events.push_back("menu returned");
        });
        const int answer = AfxMessageBox("Delete the file?", MB_YESNO);
        events.push_back(answer == IDNO ? "box answered No" : "box answered " + std::to_string(answer));
        // The code after the box asks again: nothing is shown.
        events.push_back("next box answered " + std::to_string(AfxMessageBox("Saved.", MB_OK)));
        events.push_back("dialog answered " + std::to_string(CDialog(999).DoModal()));
    });
    outer.exec();
    events.push_back("outer returned");
    EXPECT_TRUE(ModalLoops::Ending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.back() == "work"; }, kWaitMs));
    EXPECT_FALSE(ModalLoops::Ending());
    EXPECT_EQ(events, (std::vector<std::string>{"ending", "menu returned", "box answered No",
                                                "next box answered " + std::to_string(IDOK),
                                                "dialog answered " + std::to_string(IDCANCEL), "outer returned",
                                                "work"}));
    // With no loop left, the work runs at once, and loops begin again after.
    bool ran = false;
    ModalLoops::EndAll([&] { ran = true; });
    EXPECT_TRUE(ran);
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNO), IDYES);
}

}  // namespace
