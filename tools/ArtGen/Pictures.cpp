/*
 * Paints the About picture, the splash picture and the program icon into new QImages of fixed
 * layout. DrawHead works in its own box of 200 x 240 units, so each public function first moves or
 * scales the painter, and clips it where the head must not spill over. Whatever is painted later
 * covers what came before, so the background goes first, then the head. The text and rules of the
 * two larger pictures are placed in image pixels, outside the head's transform.
 */
#include "Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor kField(0xF6, 0xF3, 0xEC);
const QColor kPanel(0x2A, 0x5C, 0x9A);
const QColor kName(0x1E, 0x3C, 0x6E);
const QColor kSkin(0xF2, 0xC8, 0xA4);
const QColor kSkinShade(0xD9, 0xA0, 0x7C);
const QColor kHair(0x4A, 0x32, 0x22);
const QColor kShirt(0x3A, 0x7A, 0x5A);
const QColor kInk(0x30, 0x24, 0x20);

// The size is in pixels, not points, so the text fits the fixed layouts whatever the image's
// resolution. The style hint steers Qt to another sans serif face where the named one is not
// installed.
QFont NameFont(int pixels, bool bold) {
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A speaking head in a box of 200 x 240 design units, its mouth open and
// sound leaving it to the right.
void DrawHead(QPainter& p) {
    // The pen, brush and transform are the painter's own state: DrawHead leaves its last pen and
    // brush behind, so callers that go on drawing wrap it in save and restore.
    p.setRenderHint(QPainter::Antialiasing, true);
    // Neck and shoulders.
    p.setPen(Qt::NoPen);
    p.setBrush(kSkinShade);
    p.drawRect(QRectF(80, 150, 40, 50));
    QPainterPath shoulders;
    shoulders.moveTo(10, 240);
    shoulders.cubicTo(15, 195, 55, 185, 82, 182);
    shoulders.lineTo(118, 182);
    shoulders.cubicTo(145, 185, 185, 195, 190, 240);
    shoulders.closeSubpath();
    p.setBrush(kShirt);
    p.drawPath(shoulders);
    p.setBrush(kSkinShade);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. From 180
    // over 180 degrees is the lower half of the ellipse, y 180 to 195, which cuts the neckline
    // into the shirt.
    p.drawChord(QRectF(80, 165, 40, 30), 180 * 16, 180 * 16);

    // Ears, face, hair.
    p.setBrush(kSkinShade);
    // Ears come before the face, which reaches from x 48 to 152 and so covers the inner 6 units of
    // each.
    p.drawEllipse(QRectF(36, 84, 18, 32));
    p.drawEllipse(QRectF(146, 84, 18, 32));
    QRadialGradient skin(QPointF(88, 80), 90);
    skin.setColorAt(0, kSkin.lighter(108));
    skin.setColorAt(1, kSkinShade);
    p.setBrush(skin);
    QPainterPath face;
    face.moveTo(100, 20);
    face.cubicTo(140, 20, 152, 50, 152, 90);
    face.cubicTo(152, 135, 128, 172, 100, 172);
    face.cubicTo(72, 172, 48, 135, 48, 90);
    face.cubicTo(48, 50, 60, 20, 100, 20);
    p.drawPath(face);
    QPainterPath hair;
    // The outline runs up over the crown and back along the hairline to its start. It must follow
    // the face, whose top it covers.
    hair.moveTo(46, 92);
    hair.cubicTo(38, 40, 70, 12, 104, 14);
    hair.cubicTo(140, 14, 162, 40, 154, 92);
    hair.cubicTo(150, 66, 140, 50, 122, 46);
    hair.cubicTo(100, 56, 74, 50, 62, 48);
    hair.cubicTo(52, 60, 50, 72, 46, 92);
    p.setBrush(kHair);
    p.drawPath(hair);

    // Brows, eyes, nose.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kHair, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(62, 70, 28, 14), 30 * 16, 120 * 16);
    p.drawArc(QRectF(110, 70, 28, 14), 30 * 16, 120 * 16);
    // x is the centre of each eye. Iris and pupil sit 1 unit to the right of it, and the layers go
    // from white to glint, each on top of the last.
    for (const double x : {76.0, 124.0}) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, 90), 11, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3C, 0x6E, 0xA0));
        p.drawEllipse(QPointF(x + 1, 90), 5, 5);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(x + 1, 90), 2.2, 2.2);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x + 2.5, 88.5), 1.1, 1.1);
    }
    // Without a brush the open path is only stroked; a brush would fill it as if its ends were
    // joined.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSkinShade.darker(120), 2.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath nose;
    nose.moveTo(100, 96);
    nose.cubicTo(98, 110, 94, 116, 92, 120);
    nose.cubicTo(96, 124, 104, 124, 108, 120);
    p.drawPath(nose);

    // The mouth, open as on a vowel.
    QPainterPath lips;
    lips.moveTo(78, 140);
    lips.cubicTo(88, 130, 112, 130, 122, 140);
    lips.cubicTo(112, 158, 88, 158, 78, 140);
    p.setPen(QPen(QColor(0xA0, 0x40, 0x40), 2));
    p.setBrush(QColor(0xC8, 0x58, 0x58));
    p.drawPath(lips);
    QPainterPath opening;
    opening.moveTo(84, 140);
    opening.cubicTo(92, 135, 108, 135, 116, 140);
    opening.cubicTo(108, 151, 92, 151, 84, 140);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x14, 0x18));
    p.drawPath(opening);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(90, 137.5, 20, 3));

    // Sound leaving the mouth.
    p.setBrush(Qt::NoBrush);
    // Radii 16, 27 and 38 around (150, 142), with alpha 220, 170 and 120, each from -35 to 35
    // degrees. A fourth arc, radius 49, would pass the box's right edge at 200 with its pen width.
    for (int i = 0; i < 3; ++i) {
        const double r = 16 + i * 11;
        p.setPen(QPen(QColor(255, 255, 255, 220 - i * 50), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(150 - r, 142 - r, 2 * r, 2 * r), -35 * 16, 70 * 16);
    }
}

void DrawName(QPainter& p, const QRect& box, int pixels, const QString& text, const QColor& colour, bool bold) {
    p.setFont(NameFont(pixels, bold));
    p.setPen(colour);
    p.drawText(box, Qt::AlignLeft | Qt::AlignBottom, text);
}

// The blue field behind the head, lighter at the top; bottom is where the
// gradient ends.
void DrawPanel(QPainter& p, const QRectF& rect, double radius, int bottom) {
    // The gradient is in painter coordinates, not relative to rect: above y 0 and below bottom the
    // end colours simply continue.
    QLinearGradient panel(0, 0, 0, bottom);
    panel.setColorAt(0, kPanel.lighter(125));
    panel.setColorAt(1, kPanel);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    p.drawRoundedRect(rect, radius, radius);
}

}  // namespace

QImage AboutPicture() {
    QImage image(540, 330, QImage::Format_RGB32);
    image.fill(kField);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The head on a blue panel at the left, above the bottom text's band.
    DrawPanel(p, QRectF(-20, -20, 265, 290), 18, 270);
    // The panel starts at -20, so only its lower right corner shows as rounded. The clip matches
    // its visible part, 245 x 270, and is set before translate so that it counts in image pixels.
    p.save();
    p.setClipRect(QRect(0, 0, 245, 270));
    p.translate(22, 28);
    DrawHead(p);
    p.restore();
    // The name above the texts that begin at (255, 107).
    DrawName(p, QRect(255, 30, 255, 60), 34, QStringLiteral("PuppetVoice"), kName, true);
    p.setPen(QPen(kPanel, 2));
    p.drawLine(QPointF(256, 97), QPointF(525, 97));
    return image;
}

QImage SplashPicture() {
    QImage image(420, 260, QImage::Format_RGB32);
    image.fill(kField);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawPanel(p, QRectF(0, 0, 180, 260), 0, 260);
    p.save();
    // Moving before scaling keeps the 22 in image pixels. At 0.9 the head is 180 wide, as the
    // panel, and 216 high, which leaves 22 above and below in 260.
    p.translate(0, 22);
    p.scale(0.9, 0.9);
    DrawHead(p);
    p.restore();
    DrawName(p, QRect(196, 60, 220, 60), 30, QStringLiteral("PuppetVoice"), kName, true);
    DrawName(p, QRect(198, 116, 220, 40), 22, QStringLiteral("GreenroomKit"), kPanel, false);
    p.setPen(QPen(kPanel, 2));
    p.drawLine(QPointF(198, 126), QPointF(400, 126));
    return image;
}

QImage ProgramIcon(int size) {
    // The alpha channel keeps the corners outside the rounded square transparent.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    // 200 units fill the icon's side, so at size 48 a unit is 0.24 pixels. The head is 240 high:
    // moving it up by 20 drops 20 units at the top and 20 at the bottom. The clip is given in the
    // moved units, hence its y of 20.
    p.scale(size / 200.0, size / 200.0);
    p.translate(0, -20);
    p.setClipRect(QRect(0, 20, 200, 200));
    DrawHead(p);
    return image;
}
