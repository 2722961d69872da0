#include "ui_kit/layout/painted_texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace uikit {

namespace {

// The texts in the order painted.
QString readersName(const QList<PaintedText> &texts) {
    QStringList parts;
    for (const PaintedText &t : texts)
        if (!t.text.trimmed().isEmpty()) parts << t.text.simplified();
    return parts.join(QStringLiteral(", "));
}

// Answers for the name from the widget's own list, so it is always what is
// painted now. Asked again each time: a widget being destroyed paints nothing.
class PaintedTextsAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override {
        const auto *painter = dynamic_cast<const PaintsTexts *>(widget());
        if (t != QAccessible::Name || !painter || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        return readersName(painter->paintedTexts());
    }
};

QAccessibleInterface *paintedTextsInterface(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && dynamic_cast<const PaintsTexts *>(object) ? new PaintedTextsAccessible(widget)
                                                               : nullptr;
}

} // namespace

void nameWidgetsByPaintedTexts() {
    static const bool installed = (QAccessible::installFactory(&paintedTextsInterface), true);
    (void)installed;
}

void paintedTextsChanged(QWidget *widget) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace uikit
