/*
 * Shows how far a scan or build has come while the caller keeps the thread busy. Open creates the
 * window, during which OnInitDialog starts the animation, then sets the mode and paints. After
 * that SetPath and SetProgress record the new state and call Repaint, which draws only if the last
 * painting is at least 40 ms old. A path that comes too early waits in m_pendingPath, where a
 * newer one replaces it. DestroyWindow takes the animation down before the window, and the
 * destructor calls it as well.
 */
#include "ScanProgressDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QScreen>
#include <cmath>

#include "AfxResources.h"
#include "MessageBox.h"
#include "ModalLoops.h"
#include "PathCompact.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "WindowPainting.h"

namespace {
constexpr UINT IDS_SCAN_TASK = 32668, IDS_SCAN_TASK2 = 32669;
constexpr UINT IDS_BUILD_TASK = 32670, IDS_BUILD_TASK2 = 32672;
constexpr size_t kMaxPathText = 259;
// A scan reports thousands of folders a second; the window is drawn at
// most this often.
constexpr qint64 kPaintIntervalMs = 40;
}  // namespace

ScanProgressDialog::ScanProgressDialog() : CDialog(IDD_SCAN_PROGRESS) {}

ScanProgressDialog::~ScanProgressDialog() { DestroyWindow(); }

BOOL ScanProgressDialog::Open(UINT animationId, int mode) {
    // Has to come before Create, since OnInitDialog reads the id while the window is being made.
    SetAnimation(animationId);
    if (!Create(IDD_SCAN_PROGRESS, nullptr)) {
        return FALSE;
    }
    QWidget* widget = GetWidget();
    if (QScreen* screen = widget->screen()) {
        QRect frame = widget->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        widget->move(frame.topLeft());
    }
    // Comes after Create because SetMode without a window merely stores the number and sets no
    // texts.
    SetMode(mode);
    ShowWindow(SW_SHOW);
    PaintWindowNow(widget);
    m_lastPaint.invalidate();  // the first change shows at once
    // A path left over from an earlier opening must not appear in this one.
    m_pendingPath.reset();
    return TRUE;
}

BOOL ScanProgressDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* label = qobject_cast<QLabel*>(GetDlgItemWidget(IDC_SCAN_ANIMATION));
    if (m_animationId == 0 || label == nullptr) {
        return TRUE;
    }
    const ResourceLibrary* program = AfxGetInstanceHandle();
    QByteArray bytes = program != nullptr ? program->LoadAnimation(m_animationId) : QByteArray();
    m_animationData = std::make_unique<QBuffer>();
    m_animationData->setData(bytes);
    // The movie reads from the buffer without owning it, so the buffer has to live longer. It is
    // released second everywhere, and the order of the members gives the same on destruction.
    m_movie = std::make_unique<QMovie>(m_animationData.get());
    if (bytes.isEmpty() || !m_movie->isValid()) {
        m_movie.reset();
        m_animationData.reset();
        // A missing or unreadable animation is reported, but the dialog opens without it.
        AfxMessageBox(QStringLiteral("load avi fail"), MB_OK);
        return TRUE;
    }
    m_movie->setCacheMode(QMovie::CacheAll);
    label->setMovie(m_movie.get());
    m_movie->start();  // a GIF without a loop count of its own repeats forever
    return TRUE;
}

// The label only borrows the movie, so it is detached before the movie is freed. A second call
// finds neither movie nor window and returns FALSE.
BOOL ScanProgressDialog::DestroyWindow() {
    if (m_movie) {
        m_movie->stop();
        if (auto* label = qobject_cast<QLabel*>(GetDlgItemWidget(IDC_SCAN_ANIMATION))) {
            label->setMovie(nullptr);
        }
        m_movie.reset();
        m_animationData.reset();
    }
    return GetSafeHwnd() != nullptr ? CDialog::DestroyWindow() : FALSE;
}

bool ScanProgressDialog::StopRequested() {
    return ModalLoops::Ending();
}

void ScanProgressDialog::SetMode(int mode) {
    m_mode = mode;
    if (GetSafeHwnd() == nullptr) {
        return;
    }
    if (mode != 0) {
        SetDlgItemText(IDC_SCAN_TASK, AfxLoadString(IDS_BUILD_TASK));
        SetDlgItemText(IDC_SCAN_TASK2, AfxLoadString(IDS_BUILD_TASK2));
    } else {
        for (int id : {IDC_SCAN_PROGRESS, IDC_SCAN_PERCENT}) {
            if (QWidget* control = GetDlgItemWidget(id)) control->hide();
        }
        SetDlgItemText(IDC_SCAN_TASK, AfxLoadString(IDS_SCAN_TASK));
        SetDlgItemText(IDC_SCAN_TASK2, AfxLoadString(IDS_SCAN_TASK2));
    }
}

int ScanProgressDialog::SetProgress(double fraction) {
    if (m_mode == 0) {
        return 0;
    }
    // NaN has to go before the clamp, which would let it through, and converting it to int is
    // undefined.
    if (std::isnan(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItemWidget(IDC_SCAN_PROGRESS))) {
        // The bar would paint itself at every change of a percent; the
        // window is painted with it a few times a second instead.
        bar->setUpdatesEnabled(false);
        bar->setRange(0, 100);
        // Cut, not rounded: 0.999 gives 99, and 100 appears only at a full 1.
        bar->setValue(static_cast<int>(fraction * 100));
        bar->setUpdatesEnabled(true);
    }
    // The bar already has its value, so a painting skipped now is made good by the next one.
    Repaint();
    return 1;
}

void ScanProgressDialog::SetPath(const std::string& path) {
    m_pendingPath = path;
    Repaint();
}

void ScanProgressDialog::ShowPath(const std::string& path) {
    QWidget* control = GetDlgItemWidget(IDC_SCAN_PATH);
    if (control == nullptr) {
        return;
    }
    // At most 259 characters, cut on a character boundary.
    const QString whole = QString::fromStdString(path);
    std::string text = whole.left(static_cast<int>(kMaxPathText)).toStdString();
    const QFontMetrics metrics(control->font());
    // Measured in the control's own font, as the width to fit is in pixels.
    PathCompactPath(&text, control->width(), [&](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
    });
    SetDlgItemText(IDC_SCAN_PATH, QString::fromStdString(text));
}

void ScanProgressDialog::Repaint() {
    QWidget* widget = GetWidget();
    // No timer makes up for a skipped call: 25 ms after a painting nothing is drawn, and the
    // change waits for a call at 40 ms or later.
    if (widget == nullptr || (m_lastPaint.isValid() && m_lastPaint.elapsed() < kPaintIntervalMs)) {
        return;
    }
    if (m_pendingPath) {
        ShowPath(*m_pendingPath);
        m_pendingPath.reset();
    }
    // Expose events come first, because a repaint draws nothing until the window is exposed.
    PaintPendingWindows();
    widget->repaint();
    // Started after the painting, so a slow one does not use up the interval to the next.
    m_lastPaint.start();
}
