#include "HeadView.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSocketNotifier>

#include <exception>

#include "FrameBlit.h"
#include "ThreadPriority.h"

CHeadView::CHeadView(int32_t useOpenGL, int32_t cpuPath, QWidget* parent)
    : QWidget(parent), m_useOpenGL(useOpenGL), m_cpuPath(cpuPath) {
    // The player and the blit thread paint the whole area themselves.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_createResult = OnCreate();
}

CHeadView::~CHeadView() {
    OnDestroy();
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

int CHeadView::OnCreate() {
    // The blit thread, or in OpenGL mode the swap, posts each frame through
    // this count; the UI thread's event loop hears it.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        return -1;
    }
    m_wakeNotifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
    connect(m_wakeNotifier, &QSocketNotifier::activated, this, &CHeadView::OnFrameDelivered);
    try {
        if (m_useOpenGL) {
            // The OpenGL renderer draws on the window itself; there is no
            // memory DC and no blit thread.
            m_windowGlDC = std::make_unique<WindowDC>(
                &m_renderLock, [this](const uint32_t* pixels, int32_t width, int32_t height) {
                    PresentGlFrame(pixels, width, height);
                });
            m_windowGlDC->SetClientSize(width(), height());
            m_player = std::make_unique<HeadPlayer>(&m_renderLock, m_windowGlDC.get(), 1, depth(),
                                                    m_cpuPath, nullptr, nullptr, 0);
        } else {
            m_player = std::make_unique<HeadPlayer>(&m_renderLock, &m_memoryDC, 0, 32, m_cpuPath,
                                                    nullptr, nullptr, 0);
        }
    } catch (const std::exception&) {
        return -1;
    }
    m_player->GetReadyEvent().Wait(kWaitInfinite);
    m_player->SetModel(m_model);
    if (!m_useOpenGL) {
        m_blitParams = BlitParams{&m_blitQuit, &m_player->GetFrameDoneEvent(), &m_blitExited,
                                  &m_memoryDC, &m_windowDC, &m_clientRect, &m_renderLock,
                                  m_wakeFd};
        m_blitQuit.Reset();
        m_blitExited.Reset();
        try {
            m_blitThread = std::thread(&CHeadView::BlitThreadProc, &m_blitParams);
        } catch (const std::exception&) {
            m_blitExited.Set();
            m_player.reset();
            return -1;
        }
    }
    return 0;
}

void CHeadView::BlitThreadProc(BlitParams* params) {
    // Above normal where the system allows, so frames reach the screen promptly.
    RaiseThreadPriority();
    for (;;) {
        if (WaitAny({params->quit, params->frameDone}, kWaitInfinite) == 0) {
            break;
        }
        {
            std::lock_guard<std::recursive_mutex> guard(*params->renderLock);
            BlitFrame(*params->memoryDC, *params->windowDC, *params->clientRect);
        }
        PostFrame(params->wakeFd);
    }
    params->exited->Set();
}

void CHeadView::PresentGlFrame(const uint32_t* pixels, int32_t width, int32_t height) {
    std::lock_guard<std::recursive_mutex> guard(m_renderLock);
    BlitPixels(pixels, width, height, false, m_windowDC, m_clientRect);
    PostFrame(m_wakeFd);
}

void CHeadView::PostFrame(int wakeFd) {
    const uint64_t one = 1;
    // A full count (never reached) would only merge paints.
    [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
}

void CHeadView::OnFrameDelivered() {
    uint64_t count = 0;
    if (read(m_wakeFd, &count, sizeof count) == sizeof count) {
        m_framePending = true;
        update();
    }
}

void CHeadView::SetModel(FaceModel* model) {
    m_model = model;
    if (m_player) {
        m_player->SetModel(model);
    }
}

QImage CHeadView::GrabFrame() const {
    std::lock_guard<std::recursive_mutex> guard(m_renderLock);
    return m_windowDC.copy();
}

void CHeadView::paintEvent(QPaintEvent*) {
    bool frameDelivered = m_framePending;
    m_framePending = false;
    OnPaint(frameDelivered);
}

// A paint that shows a delivered frame only draws it; any other (the window
// was uncovered, say) also asks the player for a fresh frame. Asking on every
// paint would make each frame's paint ask for the next.
void CHeadView::OnPaint(bool frameDelivered) {
    if (!m_player) {
        return;
    }
    // The frame is copied out under the lock and drawn from the copy: Qt may
    // hand the drawing to its own worker threads, and the blit thread must
    // never write what they read.
    {
        std::lock_guard<std::recursive_mutex> guard(m_renderLock);
        if (m_paintImage.size() != m_windowDC.size()) {
            m_paintImage = QImage(m_windowDC.size(), QImage::Format_RGB32);
        }
        BlitPixels(m_windowDC.constBits(), m_windowDC.width(), m_windowDC.height(), true,
                   m_paintImage, m_windowDC.rect());
    }
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_paintImage);
    }
    if (frameDelivered) {
        emit frameShown();
    } else {
        m_player->RequestRepaint();
    }
}

void CHeadView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize(0, event->size().width(), event->size().height());
}

void CHeadView::OnSize(int, int cx, int cy) {
    if (!m_player) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_renderLock);
        m_clientRect = QRect(0, 0, cx, cy);
        QImage front(std::max(cx, 1), std::max(cy, 1), QImage::Format_RGB32);
        front.fill(Qt::black);
        m_windowDC = front;
        if (m_windowGlDC) {
            m_windowGlDC->SetClientSize(cx, cy);
        }
    }
    m_player->Resize(cx, cy);
}

void CHeadView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        OnRButtonUp(event);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The parent hears the release at the same place in its own coordinates.
// The event is taken here, so Qt does not hand it up a second time.
void CHeadView::OnRButtonUp(QMouseEvent* event) {
    event->accept();
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    QPointF at = mapToParent(event->position());
    QCoreApplication::postEvent(
        parent, new QMouseEvent(QEvent::MouseButtonRelease, at, parent->mapToGlobal(at),
                                Qt::RightButton, event->buttons(), event->modifiers()));
}

void CHeadView::OnDestroy() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    if (m_blitThread.joinable()) {
        m_blitQuit.Set();
        m_blitExited.Wait(kWaitInfinite);
        m_blitThread.join();
    }
    if (m_player) {
        m_player->Stop();
        m_player.reset();  // ends its thread
    }
    delete m_wakeNotifier;
    m_wakeNotifier = nullptr;
}
