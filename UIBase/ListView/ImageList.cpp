/*
 * Keeps a set of equally sized pictures and paints them through a CDC's painter. Each picture is
 * brought to the list's size and colour depth once, when it is added, so drawing is a plain copy.
 * Create must come before Add, since it sets the size and flags that the conversion reads. Images
 * are known by their position in the vector.
 */
#include "ImageList.h"

#include <QPainter>

#include "DC.h"

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int) {
    if (cx <= 0 || cy <= 0) return FALSE;
    created_ = true;
    size_ = QSize(cx, cy);
    flags_ = flags;
    images_.clear();
    // The hint is held between 0 and 4096, so a negative or huge value can't cause a failing or
    // wasteful reservation; the list still grows past it.
    images_.reserve(static_cast<size_t>(std::max(0, std::min(initial, 4096))));
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!created_) return FALSE;
    created_ = false;
    images_.clear();
    size_ = QSize();
    return TRUE;
}

// Returns ARGB32 whatever the list's depth, with transparency expressed only through alpha. Needs
// `size_` and `flags_` from Create.
QImage CImageList::Convert(const QImage& bitmap) const {
    QImage image = bitmap.size() == size_ ? bitmap
                                          : bitmap.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool masked = flags_ & ILC_MASK;
    // 0xFE drops the mask bit, so 0x0010 and 0x0011 both count as 16-bit colour.
    if ((flags_ & 0xFE) == ILC_COLOR16) {
        // 5-6-5 colour; the mask, if any, is kept apart from it.
        QImage colour = image.convertToFormat(QImage::Format_RGB16).convertToFormat(QImage::Format_ARGB32);
        // The trip through RGB16 loses alpha and leaves each pixel opaque. The mask is therefore
        // read again from the picture before that trip, and is all or nothing: alpha 127 becomes
        // clear, 128 stays opaque.
        if (masked && image.hasAlphaChannel()) {
            const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < colour.height(); ++y) {
                auto* out = reinterpret_cast<QRgb*>(colour.scanLine(y));
                const auto* in = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
                for (int x = 0; x < colour.width(); ++x)
                    if (qAlpha(in[x]) < 128) out[x] = 0;
            }
        }
        return colour;
    }
    // Without a mask, passing through RGB32 discards alpha, which makes each pixel opaque.
    return masked ? image.convertToFormat(QImage::Format_ARGB32)
                  : image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

int CImageList::Add(const QImage& bitmap) {
    if (!created_ || bitmap.isNull()) return -1;
    images_.push_back(Convert(bitmap));
    return static_cast<int>(images_.size()) - 1;
}

int CImageList::Add(const QImage& bitmap, COLORREF maskColour) {
    if (!created_ || bitmap.isNull()) return -1;
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The colour is keyed out before Convert, because smooth scaling would blend it with its
    // neighbours and exact matches would be lost. The comparison ignores alpha. On a list without
    // a mask the colour has no effect.
    if (flags_ & ILC_MASK) {
        const QRgb key = ColorOf(maskColour).rgb() & 0xFFFFFF;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
        }
    }
    images_.push_back(Convert(image));
    return static_cast<int>(images_.size()) - 1;
}

BOOL CImageList::Remove(int index) {
    if (index == -1) {
        images_.clear();
        return created_;
    }
    if (index < 0 || index >= GetImageCount()) return FALSE;
    // Later images move down by one, so indexes stored elsewhere for them now mean the next
    // picture.
    images_.erase(images_.begin() + index);
    return TRUE;
}

QImage CImageList::GetImage(int index) const {
    if (index < 0 || index >= GetImageCount()) return {};
    return images_[static_cast<size_t>(index)];
}

BOOL CImageList::Draw(CDC* dc, int index, QPoint pt, UINT style) const {
    return DrawEx(dc, index, pt, QSize(), CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL CImageList::DrawEx(CDC* dc, int index, QPoint pt, QSize size, COLORREF bk, COLORREF, UINT) const {
    if (!dc || index < 0 || index >= GetImageCount()) return FALSE;
    const QImage& image = images_[static_cast<size_t>(index)];
    // The size can only crop: 16x16 on a 32x32 image shows its top-left quarter, and 64x64 shows
    // the image whole, unscaled.
    const QSize shown = size.isValid() && !size.isEmpty() ? size.boundedTo(image.size()) : image.size();
    QPainter* painter = dc->Painter();
    // A masked image shows what lies under it where it is masked, unless a
    // background colour is given.
    if (bk != CLR_DEFAULT && bk != CLR_NONE) painter->fillRect(QRect(pt, shown), ColorOf(bk));
    painter->drawImage(pt, image, QRect(QPoint(0, 0), shown));
    return TRUE;
}
