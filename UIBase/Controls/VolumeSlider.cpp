/*
 * Draws a slider with a wedge-shaped channel and reports its moves as trackbar scroll messages. An
 * event filter replaces the slider's painting with OnCustomDraw, while user actions run through
 * OnAction, which sends WM_HSCROLL to the parent. When that parent is the slider toolbar, its
 * message map unpacks the message and OnHScroll posts the position on to the toolbar's own parent.
 */
#include "VolumeSlider.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "WindowStyles.h"

// Paints the slider in place of the style's own drawing and keeps the focus
// away from it.
class VolumeSliderHooks : public QObject {
public:
    explicit VolumeSliderHooks(CVolumeSlider* slider) : slider_(slider) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            slider_->OnCustomDraw();
            // Stops the event here; otherwise QSlider would paint its own groove and thumb over
            // the wedge.
            return true;
        }
        // Swallows focus-in events, whatever their cause, and lets everything else through.
        return event->type() == QEvent::FocusIn;
    }

private:
    CVolumeSlider* slider_;
};

namespace {

UINT ScrollCode(int action) {
    switch (action) {
        // Adding raises the value, which in trackbar terms is down or right, so the minimum is
        // TB_TOP and the maximum TB_BOTTOM.
        case QAbstractSlider::SliderSingleStepAdd: return TB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub: return TB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd: return TB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub: return TB_PAGEUP;
        case QAbstractSlider::SliderToMinimum: return TB_TOP;
        case QAbstractSlider::SliderToMaximum: return TB_BOTTOM;
        // Dragging the thumb arrives as SliderMove and lands here.
        default: return TB_THUMBTRACK;
    }
}

// Builds the style option by hand, since QSlider's initStyleOption is protected. Measuring and
// drawing both use it, so the wedge and the thumb agree on the geometry.
QStyleOptionSlider SliderOption(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.state &= ~QStyle::State_HasFocus;
    option.orientation = slider.orientation();
    if (option.orientation == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    // True when the maximum lies left or at the top: a plain left-to-right slider gives false, the
    // same one right-to-left gives true, and a plain vertical one gives true.
    option.upsideDown = slider.orientation() == Qt::Horizontal
                            ? slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft)
                            : !slider.invertedAppearance();
    option.direction = slider.layoutDirection();
    if (slider.isSliderDown()) {
        option.activeSubControls = QStyle::SC_SliderHandle;
        option.state |= QStyle::State_Sunken;
    }
    return option;
}

}  // namespace

BOOL CVolumeSlider::Create(DWORD dwStyle, const QRect& rect, CWnd* pParentWnd, UINT nID, QWidget* host) {
    // The host only places the widget; notifications still go to pParentWnd, so a slider can sit
    // inside a toolbar's place and report to the toolbar.
    if (!host && pParentWnd) host = pParentWnd->GetWidget();
    if (!host) return FALSE;
    auto* slider = new QSlider(dwStyle & TBS_VERT ? Qt::Vertical : Qt::Horizontal, host);
    // TBS_NOTICKS wins when TBS_BOTH is set too.
    slider->setTickPosition(dwStyle & TBS_NOTICKS ? QSlider::NoTicks
                            : dwStyle & TBS_BOTH  ? QSlider::TicksBothSides
                                                  : QSlider::TicksBelow);
    slider->setGeometry(rect);
    slider->setVisible(dwStyle & WS_VISIBLE);
    AttachControl(slider, pParentWnd, nID, true);
    return TRUE;
}

void CVolumeSlider::PreSubclassWindow() {
    QSlider* slider = GetSliderCtrl();
    // The trackbar's defaults: range 0..100, line 1, page a fifth.
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setFocusPolicy(Qt::NoFocus);
    HookEvents(std::make_unique<VolumeSliderHooks>(this));
    // Hooks() is the context object, so the connection ends when the hooks are destroyed.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, Hooks(), [this](int action) { OnAction(action); });
}

int CVolumeSlider::GetPos() const {
    QSlider* slider = GetSliderCtrl();
    // While actionTriggered is being handled, sliderPosition is already the new one but value is
    // still the old one, so value would report one step behind.
    return slider ? slider->sliderPosition() : 0;
}

void CVolumeSlider::SetPos(int nPos) {
    // setValue triggers no action, so setting the position from code sends no WM_HSCROLL.
    if (QSlider* slider = GetSliderCtrl()) slider->setValue(nPos);
}

// Packs the code into the low word and the position into the high word: a page step up to 40 gives
// 3 and 40. A vertical slider sends WM_HSCROLL as well.
void CVolumeSlider::OnAction(int action) {
    // The slider has moved already when Qt reports the action.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HSCROLL, MAKEWPARAM(ScrollCode(action), static_cast<uint32_t>(GetPos())),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

QRect CVolumeSlider::GetChannelRect() const {
    QSlider* slider = GetSliderCtrl();
    if (!slider) return {};
    const QStyleOptionSlider option = SliderOption(*slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
}

std::array<QPoint, 3> CVolumeSlider::ChannelWedge(const QRect& channel) {
    // QRect's right and bottom are inclusive: a channel at (0, 10), 100 wide and 6 high, gives (0,
    // 15), (99, 15) and (99, 10).
    return {channel.bottomLeft(), channel.bottomRight(), channel.topRight()};
}

void CVolumeSlider::OnCustomDraw() {
    QSlider* slider = GetSliderCtrl();
    QStyle* style = slider->style();
    QStyleOptionSlider option = SliderOption(*slider);
    QPainter painter(slider);
    const std::array<QPoint, 3> wedge = ChannelWedge(GetChannelRect());
    painter.setPen(QPen(slider->palette().color(QPalette::Light), 1));
    painter.drawLine(wedge[0], wedge[1]);
    painter.drawLine(wedge[1], wedge[2]);
    painter.setPen(QPen(slider->palette().color(QPalette::Dark), 1));
    painter.drawLine(wedge[2], wedge[0]);
    // The groove is left out, so the style draws only thumb and ticks, on top of the wedge.
    option.subControls = QStyle::SC_SliderHandle;
    if (slider->tickPosition() != QSlider::NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
    style->drawComplexControl(QStyle::CC_Slider, &option, &painter, slider);
}

BEGIN_MESSAGE_MAP(CSliderToolBar, CHostedToolBar)
    ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
END_MESSAGE_MAP()

LRESULT CSliderToolBar::OnHScrollMessage(WPARAM wParam, LPARAM lParam) {
    OnHScroll(LOWORD(wParam), HIWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
    return 0;
}

void CSliderToolBar::OnHScroll(UINT, UINT, CWnd* pScrollBar) {
    auto* slider = dynamic_cast<CVolumeSlider*>(pScrollBar);
    CWnd* parent = GetParent();
    // The position is read from the slider, not from the message. Other senders are ignored.
    if (slider && slider->GetDlgCtrlID() == IDC_VOLUME_SLIDER_CTRL && parent)
        parent->PostMessage(WM_VOLUME_SLIDER, static_cast<WPARAM>(slider->GetPos()), 0);
}
