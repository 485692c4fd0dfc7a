// What a person would find wrong with a built dialog: a control that reaches
// past the window's client area, or a text cut short by its control's size.
// Each fault is one line naming the control's id and what was measured.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <string>
#include <vector>

namespace dialog_layout {

inline std::string Describe(const QWidget* control, const QString& what) {
    const QRect g = control->geometry();
    return QStringLiteral("control %1 (%2, %3 x %4 at %5,%6): %7")
        .arg(control->property("pvControlId").toUInt())
        .arg(QString::fromLatin1(control->metaObject()->className()))
        .arg(g.width())
        .arg(g.height())
        .arg(g.x())
        .arg(g.y())
        .arg(what)
        .toStdString();
}

inline QString Plain(QString text) {
    return text.replace(QRegularExpression("&(.)"), "\\1");
}

// The size a control needs to show its text whole; empty when its text
// cannot be cut (no text, or a kind whose content the program fills in).
inline QSize NeededSize(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) return {};
        if (!label->wordWrap()) return label->sizeHint();
        // Wrapped at blanks; a word wider than the label stays too wide.
        const QRect wrapped = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20),
                                                                Qt::TextWordWrap, Plain(label->text()));
        return wrapped.size();
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        auto* button = static_cast<const QAbstractButton*>(control);
        if (button->text().isEmpty()) return {};
        const QSize hint = button->sizeHint();
        return QSize(hint.width(), button->fontMetrics().height());
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        if (button->text().isEmpty()) return {};
        const QFontMetrics metrics = button->fontMetrics();
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return QSize(metrics.horizontalAdvance(Plain(button->text())) + margin, metrics.height());
    }
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        if (group->title().isEmpty()) return {};
        return QSize(group->minimumSizeHint().width(), group->fontMetrics().height());
    }
    return {};
}

// Faults of the controls (children with a control id) of a shown window.
inline std::vector<std::string> Faults(const QWidget* window) {
    std::vector<std::string> faults;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->property("pvControlId").isValid() || !control->isVisibleTo(window)) continue;
        const QRect rect(control->mapTo(window, QPoint(0, 0)), control->size());
        if (!window->rect().contains(rect))
            faults.push_back(Describe(control, QStringLiteral("outside the client area %1 x %2")
                                                   .arg(window->width())
                                                   .arg(window->height())));
        const QSize needed = NeededSize(control);
        if (needed.width() > control->width() || needed.height() > control->height())
            faults.push_back(Describe(control, QStringLiteral("its text needs %1 x %2")
                                                   .arg(needed.width())
                                                   .arg(needed.height())));
    }
    return faults;
}

}  // namespace dialog_layout
