// The head player with use OpenGL 1 in an off-screen preview window: frames
// swapped into the window's front image, as the software preview shows them.
#include <GL/gl.h>

#include <QTest>

#include <cstring>
#include <memory>

#include "GlPlayerRenderer.h"
#include "GlTestSupport.h"
#include "HeadView.h"
#include "ViewTestSupport.h"

namespace {

using viewtest::PixelsOf;
using viewtest::RunFor;
using viewtest::RunUntil;

constexpr int kWaitMs = 30000;
// As for the renderer against the software renderer on the same head.
constexpr int kFarBound = 48;
constexpr double kMaxMean = 6.0;
constexpr double kMaxFarShare = 0.04;

// A software and an OpenGL view of two copies of the head side by side.
class HeadViewGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGlHeadRenderer();
        softModel_ = gltest::MakeStagedHead();
        glModel_ = gltest::MakeStagedHead();
        ASSERT_TRUE(softModel_ && glModel_);
        parent_ = std::make_unique<QWidget>();
        parent_->resize(600, 300);
        soft_ = new CHeadView(0, CPU_PATH_GENERIC, parent_.get());
        gl_ = new CHeadView(1, CPU_PATH_GENERIC, parent_.get());
        ASSERT_EQ(soft_->GetCreateResult(), 0);
        ASSERT_EQ(gl_->GetCreateResult(), 0);
        QObject::connect(soft_, &CHeadView::frameShown, [this] { ++softFrames_; });
        QObject::connect(gl_, &CHeadView::frameShown, [this] { ++glFrames_; });
        soft_->SetModel(softModel_.get());
        gl_->SetModel(glModel_.get());
        parent_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent_.get()));
    }
    void TearDown() override { parent_.reset(); }

    // Both views at a size, once each has shown a frame of it.
    void ShowAt(int width, int height) {
        soft_->setGeometry(0, 0, width, height);
        gl_->setGeometry(300, 0, width, height);
        QSize size(width, height);
        for (CHeadView* view : {soft_, gl_}) {
            ASSERT_TRUE(RunUntil([&] { return view->GrabFrame().size() == size; }, kWaitMs));
        }
        // A frame drawn before the resize may land first: the second asked
        // for is of the new size.
        for (int round = 0; round < 2; ++round) {
            int soft = softFrames_, gl = glFrames_;
            soft_->update();
            gl_->update();
            ASSERT_TRUE(RunUntil([&] { return softFrames_ > soft && glFrames_ > gl; }, kWaitMs));
        }
    }

    std::unique_ptr<FaceModel> softModel_;
    std::unique_ptr<FaceModel> glModel_;
    std::unique_ptr<QWidget> parent_;
    CHeadView* soft_ = nullptr;  // children of parent_
    CHeadView* gl_ = nullptr;
    int softFrames_ = 0;
    int glFrames_ = 0;
};

TEST_F(HeadViewGlTest, ShowsTheHeadAsTheSoftwareViewDoesAndFollowsResizes) {
    for (QSize size : {QSize(256, 256), QSize(200, 100), QSize(100, 200)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        ShowAt(size.width(), size.height());
        QImage softShown = soft_->GrabFrame();
        QImage glShown = gl_->GrabFrame();
        ASSERT_EQ(glShown.size(), size);
        gltest::Pixels softPixels = PixelsOf(softShown), glPixels = PixelsOf(glShown);
        gltest::Difference d = gltest::Compare(glPixels, softPixels, kFarBound);
        EXPECT_LT(d.mean, kMaxMean);
        EXPECT_LT(d.beyondShare, kMaxFarShare);
        // The pictures are top-down here; the saved ones want bottom-up.
        gltest::Pixels glUp = viewtest::TopDown(glPixels, size.width(), size.height());
        gltest::Pixels softUp = viewtest::TopDown(softPixels, size.width(), size.height());
        gltest::SaveSideBySide("view_gl_soft_" + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()),
                               size.width(), size.height(), {&glUp, &softUp});
    }
}

TEST_F(HeadViewGlTest, PlaysAndStopsOnTheWindow) {
    ShowAt(160, 120);
    gl_->GetPlayer()->Play(0, 0);
    int before = glFrames_;
    EXPECT_TRUE(RunUntil([&] { return glFrames_ > before + 3; }, kWaitMs));
    EXPECT_EQ(gl_->GetPlayer()->IsBusy(), 1);
    gl_->GetPlayer()->Stop();
    EXPECT_EQ(gl_->GetPlayer()->IsBusy(), 0);
}

// Qt's Gui links libOpenGL and libGLX into this program: with libOSMesa
// first in the link, the GL calls still reach Mesa's context.
TEST(GlLinkOrder, GlCallsReachMesaBesideQt) {
    std::unique_ptr<FaceModel> model = gltest::MakeStagedHead();
    gltest::BitmapRenderer gl(model.get(), 16, 16);
    ASSERT_EQ(gl.InitResult(), 1);
    gl.Renderer().BeginFrame();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    gl.Renderer().EndFrame();
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::strstr(version, "Mesa"), nullptr) << version;
}

}  // namespace

PV_QT_TEST_MAIN()
