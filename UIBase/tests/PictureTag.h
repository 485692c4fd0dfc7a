// A text holding an HTML tag that names a large picture, as a folder's name
// may: drawn as rich text it loads the picture and is as high as it is;
// shown as written it takes a line or two.
#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>

class PictureTag {
public:
    static constexpr int kSide = 640;

    // The picture is made in `folder`, which outlives the tag.
    explicit PictureTag(const QString& folder) : picture_(folder + "/picture.png") {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(picture_);
    }

    // "<img src=/folder/picture.png>"; as part of a path, the folders
    // "<img src=", those of `folder` and "picture.png>".
    QString Text() const { return "<img src=" + picture_ + ">"; }

    // Whether `label` shows its text without drawing the picture.
    static bool ShownAsWritten(const QLabel* label) { return label && label->sizeHint().height() < kSide; }

    // The texts of the application's labels that hold the tag and draw
    // its picture, one a line; empty when there are none.
    std::string DrawnLabels() const {
        std::string drawn;
        for (const QWidget* widget : QApplication::allWidgets()) {
            const auto* label = qobject_cast<const QLabel*>(widget);
            if (label && label->text().contains(Text()) && !ShownAsWritten(label))
                drawn += label->text().toStdString() + "\n";
        }
        return drawn;
    }

private:
    QString picture_;
};
