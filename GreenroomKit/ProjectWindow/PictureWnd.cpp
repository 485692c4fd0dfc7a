/*
 * Renders one still picture into 32-bit memory and keeps it until its source or the window size
 * changes. The setters and resizeEvent lead into MakeHeadStill or MakeWaveform, which draw at the
 * size in m_header and ask for a repaint on success. paintEvent takes the finished rows through
 * PictureImage and fills the window black when there are none.
 */
#include "PictureWnd.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "HeadStill.h"
#include "Waveform.h"

// The header starts as a valid 1 x 1 picture, so a source set before the first resize has a size
// to be drawn at.
CPictureWnd::CPictureWnd(int32_t mode, QWidget* parent) : QWidget(parent), m_mode(mode) {
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = 1;
    m_header.biHeight = 1;
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = 4;
    m_header.biXPelsPerMeter = 100;
    m_header.biYPelsPerMeter = 100;
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int32_t CPictureWnd::SetModel(FaceModel* model) {
    m_model = model;
    return MakeHeadStill();
}

int32_t CPictureWnd::SetShowData(ShowData* show) {
    m_show = show;
    return MakeWaveform();
}

int32_t CPictureWnd::MakeHeadStill() {
    m_pixels.reset();
    if (!m_model) return 0;
    m_model->Lock();
    const int32_t ok = RenderHeadStill(*m_model, m_header, m_pixels);
    // Unlocked before the result is tested, so a failed rendering does not leave the model locked.
    m_model->Unlock();
    if (!ok) return 0;
    update();
    return 1;
}

int32_t CPictureWnd::MakeWaveform() {
    m_waveform.reset();
    if (!m_show) return 0;
    m_waveform = DrawWaveform(*m_show, m_header);
    if (!m_waveform) return 0;
    update();
    return 1;
}

bool CPictureWnd::HasPicture() const {
    return (m_mode == PICTURE_HEAD_STILL && m_model && m_pixels) ||
           (m_mode == PICTURE_WAVEFORM && m_show && m_waveform);
}

// Mirroring puts the top row first and gives the image its own copy of the pixels, so it stays
// valid after m_pixels or m_waveform is reset.
QImage CPictureWnd::PictureImage() const {
    if (!HasPicture()) return {};
    const uint8_t* bits = m_mode == PICTURE_HEAD_STILL
                              ? m_pixels.get()
                              : static_cast<const uint8_t*>(m_waveform->GetBits());
    const int w = m_header.biWidth;
    const int h = m_header.biHeight;
    // Bottom-up BGRA rows, as the renderers leave them.
    return QImage(bits, w, h, w * 4, QImage::Format_RGB32).mirrored(false, true);
}

void CPictureWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_header.biWidth = std::max(1, event->size().width());
    m_header.biHeight = std::max(1, event->size().height());
    // Four bytes per pixel without row padding: 200 x 150 gives 120000.
    m_header.biSizeImage = static_cast<DWORD>(m_header.biWidth) * m_header.biHeight * 4;
    if (m_mode == PICTURE_HEAD_STILL) MakeHeadStill();
    else MakeWaveform();
}

void CPictureWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage picture = PictureImage();
    if (picture.isNull()) painter.fillRect(rect(), Qt::black);
    else painter.drawImage(rect(), picture);
}
