#pragma once

#include "tests/support/widgets/layout_check.h"

#include <QString>

#include <optional>

class QWidget;

namespace testsupport {

// Renders the widget offscreen to screenshots/<name>.png in the build tree,
// checks that the file was written, and returns the file's path. A window
// never cuts its content: it first grows to what its layout asks for.
//
// With checks, each fault layoutFaults finds in the picture fails the test,
// and where the program has two themes (pictureThemes) the picture is taken
// in each, switched live as the program does, as <name>_light and
// <name>_dark; the path returned is the one in the theme in force, which is
// restored.
QString saveScreenshot(QWidget *widget, const QString &name,
                       const std::optional<PictureChecks> &checks = std::nullopt);

} // namespace testsupport
