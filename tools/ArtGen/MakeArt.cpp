// pv_make_art <folder>: draws the management program's pictures into folder
// as the PNG files its resource scripts name: the toolbar strips and their
// hot variants (magenta 0xFF00FF is the transparent colour), the lock
// buttons, the tree and gallery icons, the link cursor, the program icon and
// the About box and splash pictures.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "Pictograms.h"
#include "Pictures.h"

namespace {

using P = Pictogram;

// The toolbars' face colour: smoothed edges are blended with it, the pixels
// that a picture leaves nearly empty become the transparent magenta.
const QColor kButtonFace(0xEF, 0xEF, 0xEF);
constexpr int kOpaqueFrom = 96;

// One picture drawn in a w x h cell: the 16-unit design box scaled to the
// cell's shorter side and centred.
QImage Draw(Pictogram picture, int w, int h, bool hot) {
    QImage cell(w, h, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    const double scale = std::min(w, h) / 16.0;
    p.translate((w - 16 * scale) / 2, (h - 16 * scale) / 2);
    p.scale(scale, scale);
    DrawPictogram(p, picture, hot);
    return cell;
}

// The cell on a background colour; with magenta, the nearly empty pixels
// stay magenta and the others are blended with the button face.
QImage Flatten(const QImage& cell, const QColor& background) {
    const bool keyed = background == QColor(0xFF, 0x00, 0xFF);
    const QColor blend = keyed ? kButtonFace : background;
    QImage out(cell.size(), QImage::Format_RGB32);
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb c = cell.pixel(x, y);  // read back unpremultiplied
            const int a = qAlpha(c);
            if (keyed && a < kOpaqueFrom) {
                out.setPixel(x, y, qRgb(0xFF, 0x00, 0xFF));
                continue;
            }
            auto mix = [&](int src, int bg) { return (src * a + bg * (255 - a) + 127) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(c), blend.red()), mix(qGreen(c), blend.green()),
                                    mix(qBlue(c), blend.blue())));
        }
    }
    return out;
}

QImage Strip(const std::vector<Pictogram>& pictures, int w, int h, bool hot) {
    QImage strip(w * static_cast<int>(pictures.size()), h, QImage::Format_RGB32);
    QPainter p(&strip);
    for (size_t i = 0; i < pictures.size(); ++i)
        p.drawImage(static_cast<int>(i) * w, 0, Flatten(Draw(pictures[i], w, h, hot), QColor(0xFF, 0x00, 0xFF)));
    return strip;
}

bool Save(const QImage& image, const QDir& folder, const char* name) {
    if (image.save(folder.filePath(name), "PNG")) return true;
    std::fprintf(stderr, "pv_make_art: cannot write %s\n", qPrintable(folder.filePath(name)));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pv_make_art <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    // In the order of the toolbar resources' buttons.
    const std::vector<Pictogram> main = {P::LargeThumbnails, P::SmallThumbnails, P::Icons, P::List, P::Details,
                                         P::Add, P::Delete, P::Copy, P::Query, P::Options};
    // The mute button shows the sound's state: a speaker with its waves
    // while the sound is on, crossed out while muted.
    const std::vector<Pictogram> project = {P::Play, P::Stop, P::SpeechTest, P::BlinkTest, P::HeadMotionTest,
                                            P::SoundOn, P::Volume};
    std::vector<Pictogram> projectMuted = project;
    projectMuted[5] = P::Mute;

    bool ok = Save(Strip(main, 18, 18, false), folder, "toolbar244.png");
    ok &= Save(Strip(main, 18, 18, true), folder, "hot243.png");
    ok &= Save(Strip(project, 16, 15, false), folder, "toolbar137.png");
    ok &= Save(Strip(project, 16, 15, true), folder, "hot150.png");
    ok &= Save(Strip(projectMuted, 16, 15, true), folder, "hot249.png");
    ok &= Save(Flatten(Draw(P::LockOpen, 20, 20, false), QColor(0xE4, 0xE4, 0xE4)), folder, "lock217.png");
    ok &= Save(Flatten(Draw(P::LockShut, 20, 20, true), QColor(0xB4, 0xB4, 0xB4)), folder, "lock218.png");

    const struct {
        Pictogram picture;
        const char* name;
    } icons[] = {{P::Element, "tree153.png"},     {P::GroupClosed, "tree154.png"}, {P::GroupOpen, "tree155.png"},
                 {P::FlagOff, "tree156.png"},     {P::Information, "tree157.png"}, {P::HeadItem, "hdp209.png"},
                 {P::AnimationItem, "hap210.png"}};
    for (const auto& icon : icons) ok &= Save(Draw(icon.picture, 16, 16, false), folder, icon.name);
    ok &= Save(Draw(P::LinkHand, 32, 32, false), folder, "link255.png");
    ok &= Save(ProgramIcon(32), folder, "app101.png");
    ok &= Save(AboutPicture(), folder, "about239.png");
    ok &= Save(SplashPicture(), folder, "splash253.png");
    return ok ? 0 : 1;
}
