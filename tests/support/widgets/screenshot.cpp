#include "tests/support/widgets/screenshot.h"

#include "tests/support/widgets/widget_test.h"

#include <QDir>
#include <QLayout>
#include <QPixmap>

namespace testsupport {

QString saveScreenshot(QWidget *widget, const QString &name) {
    settle();
    if (widget->isWindow() && widget->layout()) {
        widget->resize(widget->size().expandedTo(widget->layout()->totalSizeHint()));
        settle();
    }
    const QString dir = QStringLiteral(VELMARO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace testsupport
