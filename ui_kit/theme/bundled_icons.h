#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace uikit {

// Line icons bundled under data/icons (by file name without ".svg"), drawn in
// any colour: the files paint with "currentColor".
bool hasIcon(const QString &name);
QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal dpr = 1.0);
QIcon icon(const QString &name, const QColor &color, int size = 16);

} // namespace uikit
