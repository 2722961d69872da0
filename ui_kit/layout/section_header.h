#pragma once

#include <QString>

class QWidget;

namespace uikit {

// A heading with an optional muted line under it, for sections of sheets.
QWidget *sectionHeader(const QString &title, const QString &description = {},
                       QWidget *parent = nullptr);

} // namespace uikit
