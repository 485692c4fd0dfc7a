// A still picture in the Project Window: the head of the current model
// (mode 1) or the waveform of the current speech (mode 2). The picture is
// made only when the model, the show data or the size changes; painting
// only stretches the ready picture over the window.
#pragma once
#include <QWidget>
#include <cstdint>
#include <memory>

#include "DibSection.h"
#include "FaceModel.h"
#include "ShowData.h"

inline constexpr int32_t PICTURE_HEAD_STILL = 1;
inline constexpr int32_t PICTURE_WAVEFORM = 2;

class CPictureWnd : public QWidget {
public:
    explicit CPictureWnd(int32_t mode, QWidget* parent = nullptr);
    ~CPictureWnd() override = default;

    // Keep the pointer (borrowed, may be null) and make the picture; non-zero
    // when one was made and the window invalidated.
    int32_t SetModel(FaceModel* model);
    int32_t SetShowData(ShowData* show);

    int32_t GetMode() const { return m_mode; }
    const BITMAPINFOHEADER& GetHeader() const { return m_header; }
    // True while a picture is ready to paint.
    bool HasPicture() const;
    // The ready picture as painting stretches it; null when there is none.
    QImage PictureImage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t MakeHeadStill();
    int32_t MakeWaveform();

    const int32_t m_mode;
    FaceModel* m_model = nullptr;
    ShowData* m_show = nullptr;
    std::unique_ptr<uint8_t[]> m_pixels;    // mode 1
    std::unique_ptr<DibSection> m_waveform;  // mode 2
    BITMAPINFOHEADER m_header{};
};
