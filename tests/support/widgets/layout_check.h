#pragma once

#include <QImage>
#include <QList>
#include <QStringList>

class QWidget;

namespace testsupport {

// What a picture of a screen is for: the texts a person must find on it, and
// the widgets placed over their siblings on purpose (a badge on an avatar).
// The kit's overlays, popovers and toasts are declared already. A widget
// that stays enabled but is drawn as not in use (greyed out as its rules
// want) is exempt from the contrast rule, as a disabled one is.
struct PictureChecks {
    QStringList texts;
    QList<const QWidget *> overlays;
    QList<const QWidget *> inactive;
};

// What a person would find wrong in the widget as drawn in `picture` (its
// own grab): a label or button whose text is cut without "…", two visible
// siblings on top of each other, a text whose contrast with the colour under
// it is below 4.5:1 (3:1 for large text), an expected text not shown. Texts
// a widget paints itself count as it lists them (uikit::PaintsTexts), with
// their room, font and ink; one it lists as not in use has no contrast rule.
// One line per fault, empty when there is none.
QStringList layoutFaults(QWidget *widget, const QImage &picture, const PictureChecks &checks = {});
QStringList layoutFaults(QWidget *widget, const PictureChecks &checks = {});

} // namespace testsupport
