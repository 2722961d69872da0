#pragma once

#include <QImage>
#include <QString>

namespace uikit {

// An image file read by the reader of its suffix's format alone. Left to
// guess, Qt loads every image-format plugin (and their libraries) to ask each
// whether it reads the file, even for a PNG, which Qt reads itself.
QImage readImageFile(const QString &path);

} // namespace uikit
