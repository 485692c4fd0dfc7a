// A button drawn from bitmaps of the program's own resources whose pushed
// look shows its state: every press toggles it, and the state is what the
// lock buttons of the Project Window report. Only a press or the program
// changes it; focus coming and going does not.
#pragma once
#include <QAbstractButton>
#include <cstdint>

class CBitmapToggleButton : public QAbstractButton {
public:
    explicit CBitmapToggleButton(QWidget* parent = nullptr);

    // Bitmap ids of the program's resources; 0 where a look has no bitmap.
    void SetBitmaps(uint32_t normal, uint32_t pushed, uint32_t focus = 0, uint32_t disabled = 0);
    // The pushed state (BM_SETSTATE).
    void SetState(bool pushed);
    bool IsPushed() const { return m_pushed; }
    // The bitmap a drawing in the current state uses (0 for none).
    uint32_t CurrentBitmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pushed = false;
    uint32_t m_normal = 0;
    uint32_t m_pushedBitmap = 0;
    uint32_t m_focus = 0;
    uint32_t m_disabled = 0;
};
