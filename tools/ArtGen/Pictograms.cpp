/*
 * Paints small pictures with a QPainter in a design box of 16 by 16 units, with y growing
 * downwards; the caller scales and places that box beforehand. DrawPictogram picks the picture and
 * builds it from the shared shapes above it, or from its own lines and curves, painting from back
 * to front. The shapes set their own pen and brush and leave them set, so code that follows one
 * must choose its own or knowingly reuse what is left. Tone turns the plain palette into the
 * brighter colours of the hot variants.
 */
#include "Pictograms.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

// The plain palette. kInk is used without Tone, so outlines look the same in both variants.
const QColor kInk(0x30, 0x38, 0x40);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x2F, 0x6F, 0xC0);
const QColor kSky(0xA8, 0xCC, 0xF0);
const QColor kGreen(0x2E, 0x9A, 0x3E);
const QColor kRed(0xD0, 0x30, 0x30);
const QColor kGold(0xE0, 0xA8, 0x20);
const QColor kGrey(0x80, 0x88, 0x90);
const QColor kLine(0x68, 0x70, 0x78);
const QColor kSkin(0xF0, 0xC0, 0x98);
const QColor kFolder(0xE8, 0xB8, 0x40);

// A rectangle whose 1-unit outline falls on whole pixels.
QRectF Cell(double x, double y, double w, double h) {
    // The pen is centred on the edge, so the rectangle is moved in by half a unit. Cell(1, 1, 14,
    // 4) becomes 13 x 3 at (1.5, 1.5), and its outline covers exactly 1 to 15 across and 1 to 5
    // down.
    return QRectF(x + 0.5, y + 0.5, w - 1, h - 1);
}

// Leaves the ink pen set on return, which the Details picture uses for its column divider.
void Box(QPainter& p, const QRectF& r, const QColor& fill, const QColor& ink = kInk) {
    p.setPen(QPen(ink, 1));
    p.setBrush(fill);
    p.drawRect(r);
}

// y is the top of the row to fill, and the flat caps end the bar exactly at x0 and x1: y = 6 from
// 4 to 8 fills that stretch between 6 and 7.
void Bar(QPainter& p, double x0, double y, double x1, const QColor& colour, double width = 1) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, y + 0.5), QPointF(x1, y + 0.5));
}

// A picture thumbnail: sky over a green field in a dark frame.
void Tile(QPainter& p, double x, double y, double size, bool hot) {
    Box(p, Cell(x, y, size, size), Tone(kSky, hot));
    // Rounded down to keep the field's top edge on a whole unit. At size 7 the field is 3: green
    // starts at y + 4 and is 2 high, ending where the frame's bottom row begins. At size 4 it
    // starts at y + 2 and is 1 high.
    const double field = std::floor(size / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Tone(kGreen, hot));
    p.drawRect(QRectF(x + 1, y + size - field, size - 2, field - 1));
}

// A page with a folded top-right corner.
void Page(QPainter& p, double x, double y, double w, double h, bool hot) {
    const double fold = 3;
    QPainterPath page;
    page.moveTo(x + 0.5, y + 0.5);
    page.lineTo(x + w - fold - 0.5, y + 0.5);
    page.lineTo(x + w - 0.5, y + fold + 0.5);
    page.lineTo(x + w - 0.5, y + h - 0.5);
    page.lineTo(x + 0.5, y + h - 0.5);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Tone(kPaper, hot));
    p.drawPath(page);
    p.setBrush(Tone(kSky, hot));
    // The flap shares its slanted edge with the corner cut off the page above.
    p.drawPolygon(QPolygonF({QPointF(x + w - fold - 0.5, y + 0.5), QPointF(x + w - fold - 0.5, y + fold + 0.5),
                             QPointF(x + w - 0.5, y + fold + 0.5)}));
    // Text starts at y + 4, just under the flap's outline, and stops short of the bottom edge. A
    // page at y = 1 with height 13 gets lines at 5, 7, 9 and 11.
    for (double line = y + 4; line < y + h - 2; line += 2) Bar(p, x + 2, line, x + w - 2, Tone(kLine, hot));
}

// half is the reach of the strokes along each axis; the round caps add half the width, so half 5
// and width 4 reach 7 units from the centre.
void Cross(QPainter& p, const QPointF& centre, double half, const QColor& colour, double width) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(half, -half), centre + QPointF(-half, half));
}

// Stays within the left 9 units, leaving the right side for the sound waves or the mute cross.
void Speaker(QPainter& p, bool hot) {
    p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Tone(kGrey, hot));
    p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(4.5, 5.5), QPointF(8.5, 1.5), QPointF(8.5, 14.5),
                             QPointF(4.5, 10.5), QPointF(1.5, 10.5)}));
}

void Gear(QPainter& p, bool hot) {
    const QPointF c(8, 8);
    const int teeth = 8;
    QPainterPath gear;
    for (int i = 0; i < teeth * 4; ++i) {
        // Four points a tooth, 11.25 degrees apart: the first two lie on the outer radius, the
        // next two on the inner. Taking off 0.5 puts the first pair at -5.625 and 5.625 degrees,
        // so a tooth points straight right.
        const double angle = (i - 0.5) * M_PI * 2 / (teeth * 4);
        const double radius = (i % 4 == 0 || i % 4 == 1) ? 7.3 : 5.3;
        const QPointF point = c + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0) gear.moveTo(point);
        else gear.lineTo(point);
    }
    gear.closeSubpath();
    // The path's default odd-even filling turns this inner circle into a hole.
    gear.addEllipse(c, 2.2, 2.2);
    p.setPen(QPen(kInk, 1));
    p.setBrush(Tone(kGrey, hot));
    p.drawPath(gear);
}

void Padlock(QPainter& p, bool shut, bool hot) {
    // Shut, the shackle's legs go into the body; open, it is raised and its
    // left leg stands free.
    const double lift = shut ? 0 : 2;
    QPainterPath shackle;
    shackle.moveTo(4.5, shut ? 8.5 : 5.5);
    shackle.lineTo(4.5, 6 - lift);
    // Starts at the left end and sweeps clockwise over the top to the right end. Shut, the arc is
    // centred at (8, 6); open, at (8, 4), with the left leg ending at 5.5, well above the body's
    // top at 8.
    shackle.arcTo(QRectF(4.5, 2.5 - lift, 7, 7), 180, -180);
    shackle.lineTo(11.5, 8.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(shackle);
    // Painted after the shackle to cover the leg ends, which reach down to 8.5.
    Box(p, Cell(2, 8, 12, 8), Tone(kGold, hot));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(8, 11), 1.3, 1.3);
    p.drawRect(QRectF(7.5, 11.3, 1, 2.5));
}

void Folder(QPainter& p, bool open, bool hot) {
    p.setPen(QPen(kInk, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The darker back with its tab comes first; the front panel then covers its lower part.
    p.setBrush(Tone(kFolder, hot).darker(115));
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                             QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
    p.setBrush(Tone(kFolder, hot));
    if (open) {
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

void Head(QPainter& p, const QPointF& centre, double radius, bool hot) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Tone(kSkin, hot));
    // The face is narrower than it is high, and eye and mouth positions follow the radius, but the
    // eyes keep a size of 0.8 so that they stay visible on a small head.
    p.drawEllipse(centre, radius * 0.85, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(centre + QPointF(-radius * 0.35, -radius * 0.15), 0.8, 0.8);
    p.drawEllipse(centre + QPointF(radius * 0.35, -radius * 0.15), 0.8, 0.8);
    p.setPen(QPen(kRed.darker(120), 1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-radius * 0.3, radius * 0.45), centre + QPointF(radius * 0.3, radius * 0.45));
}

}  // namespace

// Hot colours gain saturation and brightness: kBlue goes from about 0.76 and 0.75 to 0.94 and
// 0.88. Both are capped at 1 because fromHsvF rejects larger values. White has no saturation and
// is already at full value, so it stays white.
QColor Tone(QColor plain, bool hot) {
    if (!hot) return plain;
    float h, s, v, a;
    plain.getHsvF(&h, &s, &v, &a);
    return QColor::fromHsvF(h, std::min(1.0f, s * 1.25f), std::min(1.0f, v * 1.12f + 0.04f), a);
}

void DrawPictogram(QPainter& p, Pictogram picture, bool hot) {
    // Paired with the restore at the end, so pen, brush, opacity and render hint return to the
    // caller's. A case must therefore leave by break, not by return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (picture) {
        case Pictogram::LargeThumbnails:
            // Tiles of 7 at a pitch of 7 touch each other and fill 1 to 15; the nine small ones
            // below are 4 wide at a pitch of 5, which leaves gaps of 1 in the same space.
            for (int i = 0; i < 4; ++i) Tile(p, 1 + (i % 2) * 7, 1 + (i / 2) * 7, 7, hot);
            break;
        case Pictogram::SmallThumbnails:
            for (int i = 0; i < 9; ++i) Tile(p, 1 + (i % 3) * 5, 1 + (i / 3) * 5, 4, hot);
            break;
        case Pictogram::Icons:
            for (int i = 0; i < 4; ++i) {
                const double x = 2 + (i % 2) * 7, y = 1 + (i / 2) * 8;
                Box(p, Cell(x, y, 5, 5), Tone(kBlue, hot));
                Bar(p, x - 1, y + 6, x + 6, Tone(kLine, hot));
            }
            break;
        case Pictogram::List:
            for (int i = 0; i < 8; ++i) {
                // Fills the left column first: items 0 to 3 stand at x = 1, items 4 to 7 at x = 9.
                const double x = 1 + (i / 4) * 8, y = 1 + (i % 4) * 4;
                p.setPen(Qt::NoPen);
                p.setBrush(Tone(kBlue, hot));
                p.drawRect(QRectF(x, y, 3, 3));
                Bar(p, x + 4, y + 1, x + 7, Tone(kLine, hot));
            }
            break;
        case Pictogram::Details:
            Box(p, Cell(1, 1, 14, 4), Tone(kSky, hot));
            // Drawn with the pen that Box left; the divider lies over the gap between the bars
            // below, which end at 8 and resume at 9.
            p.drawLine(QPointF(8.5, 1.5), QPointF(8.5, 4.5));
            for (int row = 0; row < 4; ++row) {
                // Four rows at a pitch of 2.5 fit the height left over; rounding down puts them on
                // whole units at 6, 8, 11 and 13.
                const double y = 6 + row * 2.5;
                p.setPen(Qt::NoPen);
                p.setBrush(Tone(kBlue, hot));
                p.drawRect(QRectF(1, std::floor(y), 2, 2));
                Bar(p, 4, std::floor(y), 8, Tone(kLine, hot));
                Bar(p, 9, std::floor(y), 15, Tone(kLine, hot));
            }
            break;
        case Pictogram::Add:
            Page(p, 1, 1, 10, 13, hot);
            // A wider white plus goes first, so that a pale margin of about 1 unit parts the green
            // one from the page.
            p.setPen(QPen(kPaper, 4.5, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(12, 8), QPointF(12, 16));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
            p.setPen(QPen(Tone(kGreen, hot), 2.2, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
            p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
            break;
        case Pictogram::Delete:
            // The wide dark cross shows as a rim of 0.8 around the narrower bright one.
            Cross(p, QPointF(8, 8), 5, Tone(kRed, hot).darker(150), 4);
            Cross(p, QPointF(8, 8), 5, Tone(kRed, hot), 2.4);
            break;
        case Pictogram::Copy:
            Page(p, 1, 1, 9, 11, hot);
            // Overlaps the first page and must be painted after it to appear in front.
            Page(p, 6, 5, 9, 11, hot);
            break;
        case Pictogram::Query:
            p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
            // The handle is drawn before the lens, which hides its rounded inner end.
            p.drawLine(QPointF(10, 10), QPointF(14.3, 14.3));
            p.setPen(QPen(kInk, 1.4));
            p.setBrush(Tone(kSky, hot));
            p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
            p.setPen(QPen(kPaper, 1.2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right, so
            // this glint runs from 100 to 170 degrees, at the lens's upper left.
            p.drawArc(QRectF(3.8, 3.8, 5.4, 5.4), 100 * 16, 70 * 16);
            break;
        case Pictogram::Options:
            Gear(p, hot);
            break;
        case Pictogram::Play:
            p.setPen(QPen(Tone(kGreen, hot).darker(150), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.setBrush(Tone(kGreen, hot));
            p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13.5, 8), QPointF(4, 14)}));
            break;
        case Pictogram::Stop:
            Box(p, QRectF(3.5, 3.5, 9, 9), Tone(kRed, hot).darker(110), Tone(kRed, hot).darker(170));
            break;
        case Pictogram::SpeechTest:
            // Open lips with the upper teeth showing.
            p.setPen(QPen(Tone(kRed, hot).darker(150), 1));
            p.setBrush(Tone(kRed, hot));
            p.drawEllipse(QPointF(8, 8), 7, 4.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x40, 0x10, 0x10));
            p.drawEllipse(QPointF(8, 8.3), 4.6, 2.3);
            p.setBrush(kPaper);
            p.drawRect(QRectF(5, 6.3, 6, 1.2));
            break;
        case Pictogram::BlinkTest: {
            // An eye with its lid half down.
            QPainterPath eye;
            eye.moveTo(0.8, 8);
            eye.quadTo(8, 0.5, 15.2, 8);
            eye.quadTo(8, 15.5, 0.8, 8);
            p.setPen(QPen(kInk, 1));
            p.setBrush(kPaper);
            p.drawPath(eye);
            p.save();
            // The clip keeps the iris and the plain rectangle used as a lid inside the eye's
            // outline. The restore below lifts it before the lid's edge is drawn.
            p.setClipPath(eye);
            p.setPen(Qt::NoPen);
            p.setBrush(Tone(kBlue, hot));
            p.drawEllipse(QPointF(8, 8.3), 3, 3);
            p.setBrush(kInk);
            p.drawEllipse(QPointF(8, 8.3), 1.3, 1.3);
            p.setBrush(Tone(kSkin, hot));
            p.drawRect(QRectF(0, 0, 16, 6.5));
            p.restore();
            p.setPen(QPen(kInk, 1.2));
            p.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
            break;
        }
        case Pictogram::HeadMotionTest: {
            Head(p, QPointF(8, 10), 4.8, hot);
            // A double arrow turning over the head.
            p.setPen(QPen(Tone(kBlue, hot), 1.4, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            // Runs from 20 to 160 degrees, over the top; the two arrowheads are mirror images
            // about x = 8.
            p.drawArc(QRectF(1.5, 1, 13, 8), 20 * 16, 140 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(Tone(kBlue, hot));
            p.drawPolygon(QPolygonF({QPointF(0.5, 3.3), QPointF(4.2, 3.2), QPointF(2, 6.6)}));
            p.drawPolygon(QPolygonF({QPointF(15.5, 3.3), QPointF(11.8, 3.2), QPointF(14, 6.6)}));
            break;
        }
        case Pictogram::Mute:
            Speaker(p, hot);
            Cross(p, QPointF(12.3, 8), 2.8, Tone(kRed, hot).darker(130), 2.6);
            break;
        case Pictogram::SoundOn:
            Speaker(p, hot);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Tone(kBlue, hot), 1.3, Qt::SolidLine, Qt::RoundCap));
            // Both waves span 50 degrees to either side of straight right, and must have no brush
            // or pen left from the speaker.
            p.drawArc(QRectF(6.5, 5, 6, 6), -50 * 16, 100 * 16);
            p.drawArc(QRectF(4.5, 2, 11, 12), -50 * 16, 100 * 16);
            break;
        case Pictogram::Volume: {
            // The gradient is in design units, so it scales with the picture and darkens towards
            // the wedge's high end.
            QLinearGradient ramp(1, 0, 15, 0);
            ramp.setColorAt(0, Tone(kSky, hot));
            ramp.setColorAt(1, Tone(kBlue, hot));
            p.setPen(QPen(kInk, 1));
            p.setBrush(ramp);
            p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(14.5, 13.5), QPointF(14.5, 2.5)}));
            break;
        }
        case Pictogram::LockOpen:
        case Pictogram::LockShut:
            Padlock(p, picture == Pictogram::LockShut, hot);
            break;
        case Pictogram::Element:
            Page(p, 2, 1, 12, 14, hot);
            break;
        case Pictogram::FlagOff: {
            // Fades the whole page, outline included; the closing restore ends it. The page is
            // drawn plain even when hot is set.
            p.setOpacity(0.45);
            Page(p, 2, 1, 12, 14, false);
            break;
        }
        case Pictogram::GroupClosed:
            Folder(p, false, hot);
            break;
        case Pictogram::GroupOpen:
            Folder(p, true, hot);
            break;
        case Pictogram::Information: {
            p.setPen(QPen(Tone(kBlue, hot).darker(140), 1));
            p.setBrush(Tone(kBlue, hot));
            p.drawEllipse(QPointF(8, 8), 7, 7);
            p.setPen(Qt::NoPen);
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(8, 4.6), 1.3, 1.3);
            p.drawRect(QRectF(6.9, 6.8, 2.2, 6));
            break;
        }
        case Pictogram::HeadItem:
            p.setPen(QPen(kInk, 1));
            p.setBrush(Tone(kBlue, hot));
            // The upper half of an ellipse centred at y = 16, so the shoulders' flat side lies on
            // the bottom of the box. The head follows and overlaps them.
            p.drawChord(QRectF(2, 11, 12, 10), 0, 180 * 16);
            Head(p, QPointF(8, 6.5), 5, hot);
            break;
        case Pictogram::AnimationItem: {
            Box(p, Cell(0, 2, 16, 12), Tone(kPaper, hot));
            p.setPen(QPen(Tone(kGreen, hot), 1, Qt::SolidLine, Qt::FlatCap));
            const int heights[] = {1, 3, 5, 2, 6, 4, 7, 3, 5, 2, 4, 1};
            for (int i = 0; i < 12; ++i) {
                const double x = 2.5 + i;
                // Each bar extends equally above and below the middle line. The tallest, 7,
                // reaches 4.2 units each way, from 3.8 to 12.2, inside the frame's inner edges at
                // 3 and 13.
                p.drawLine(QPointF(x, 8 - heights[i] * 0.6), QPointF(x, 8 + heights[i] * 0.6));
            }
            break;
        }
        case Pictogram::LinkHand: {
            // A hand pointing up, the tip of its finger at (4.5, 0.5).
            QPainterPath hand;
            hand.moveTo(3.2, 1.5);
            hand.quadTo(4.5, -0.2, 5.8, 1.5);
            hand.lineTo(5.8, 6.2);
            hand.quadTo(7, 5.2, 8, 6.4);
            hand.quadTo(9.2, 5.6, 10.2, 6.8);
            hand.quadTo(11.6, 6.2, 12.4, 7.6);
            hand.lineTo(12.4, 11.5);
            hand.quadTo(12, 14.8, 9.5, 15.3);
            hand.lineTo(5.6, 15.3);
            hand.quadTo(3.6, 14.2, 1.2, 9.8);
            hand.quadTo(0.8, 8.4, 2.2, 8.6);
            hand.lineTo(3.2, 10);
            hand.closeSubpath();
            // Pure black and white whatever hot says, so the hand looks the same in both variants.
            p.setPen(QPen(Qt::black, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::white);
            p.drawPath(hand);
            p.setPen(QPen(Qt::black, 0.6));
            // Two short lines part the folded fingers, starting near the dips between the knuckle
            // curves.
            p.drawLine(QPointF(8, 6.6), QPointF(8, 9.2));
            p.drawLine(QPointF(10.2, 7), QPointF(10.2, 9.4));
            break;
        }
    }
    p.restore();
}
