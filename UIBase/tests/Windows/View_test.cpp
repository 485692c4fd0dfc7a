// Views are made by their runtime class, get their creation size in
// OnCreate and hear every later size change.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "QtTestApp.h"
#include "View.h"

namespace {

// Makes views through their runtime class and through Create, then checks which calls they receive
// and what window results. SizedView records the size given to OnCreate apart from the one given
// to OnSize, so creation and later resizing can be told apart.
class SizedView : public CView {
    DECLARE_DYNCREATE(SizedView)
public:
    int OnCreate(const CREATESTRUCT& cs) override {
        created = QSize(cs.cx, cs.cy);
        return refuse ? -1 : 0;
    }
    void OnSize(UINT, int cx, int cy) override { sized = QSize(cx, cy); }

    // Shared by all instances, so a test that sets it must clear it again or later creations fail
    // too.
    static inline bool refuse = false;
    QSize created, sized;
};
IMPLEMENT_DYNCREATE(SizedView, CView)

class PlainView : public CView {
    DECLARE_DYNAMIC(PlainView)
};
IMPLEMENT_DYNAMIC(PlainView, CView)

TEST(View, IsMadeByItsRuntimeClassOrItsName) {
    const CRuntimeClass* made = RUNTIME_CLASS(SizedView);
    EXPECT_EQ(CRuntimeClass::FromName("SizedView"), made);
    EXPECT_TRUE(made->IsDerivedFrom(RUNTIME_CLASS(CView)));
    EXPECT_FALSE(RUNTIME_CLASS(CView)->IsDerivedFrom(made));

    // The factory returns an owned base pointer; the cast shows that the object really is a
    // SizedView.
    std::unique_ptr<CWnd> wnd = made->CreateObject();
    auto* view = dynamic_cast<SizedView*>(wnd.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetRuntimeClass(), made);

    // A class without a factory is known but cannot be made; unknown names give none.
    PlainView plain;
    EXPECT_EQ(plain.GetRuntimeClass(), RUNTIME_CLASS(PlainView));
    EXPECT_EQ(RUNTIME_CLASS(PlainView)->CreateObject(), nullptr);
    // Looking up this name gives null even though the class has a runtime class of its own.
    EXPECT_EQ(CRuntimeClass::FromName("PlainView"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchView"), nullptr);
    // The class is already registered, as the lookup by name above showed, so registering it again
    // is refused.
    EXPECT_FALSE(CRuntimeClass::Register(made));
}

TEST(View, CreatesItsWindowUnderTheParentAndFollowsItsSize) {
    TestApp();
    CWnd host;
    host.Attach(new QWidget, true);
    host.GetWidget()->resize(400, 300);
    // Qt counts a child as visible only when its ancestors are shown, which the visibility check
    // below relies on.
    host.GetWidget()->show();

    SizedView view;
    ASSERT_TRUE(view.Create(&host, QRect(0, 0, 320, 200), 0xE900));
    EXPECT_EQ(view.created, QSize(320, 200));
    EXPECT_EQ(view.GetParent(), &host);
    EXPECT_EQ(view.GetDlgCtrlID(), 0xE900u);
    ASSERT_TRUE(view.GetWidget());
    EXPECT_EQ(view.GetWidget()->parentWidget(), host.GetWidget());
    EXPECT_TRUE(view.IsWindowVisible());
    EXPECT_FALSE(view.Create(&host, QRect(0, 0, 10, 10), 1)) << "a second window";

    view.MoveWindow(0, 0, 250, 120);
    // The size change may arrive through the event loop, so this processes events until it does,
    // for at most 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.sized == QSize(250, 120); }, 30000))
        << "awaited OnSize with 250 x 120; seen " << view.sized.width() << " x "
        << view.sized.height();

    // The parent's window takes the view's with it.
    host.DestroyWindow();
    // The view object outlives its window here, so its handle must have been cleared.
    EXPECT_EQ(view.GetSafeHwnd(), nullptr);
}

TEST(View, ARefusedCreationLeavesNoWindow) {
    TestApp();
    SizedView::refuse = true;
    SizedView view;
    // The cast selects the overload that takes a QWidget parent; null means no parent.
    EXPECT_FALSE(view.Create(static_cast<QWidget*>(nullptr), QRect(0, 0, 50, 40), 1));
    SizedView::refuse = false;
    // OnCreate did run and saw the size before its -1 made Create fail.
    EXPECT_EQ(view.created, QSize(50, 40));
    EXPECT_EQ(view.GetSafeHwnd(), nullptr);
}

}  // namespace
