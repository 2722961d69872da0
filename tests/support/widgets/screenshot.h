#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Renders the widget offscreen to screenshots/<name>.png in the build tree and
// returns the file's path. A window never cuts its content: it first grows to
// what its layout asks for.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace testsupport
