#include "ui_kit/theme/image_file.h"

#include <QFileInfo>
#include <QImageReader>

namespace uikit {

QImage readImageFile(const QString &path) {
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace uikit
