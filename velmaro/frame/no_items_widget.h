#pragma once

#include <QWidget>

namespace velmaro {

// A centred icon and message for an empty list.
class NoItemsWidget : public QWidget {
    Q_OBJECT
public:
    NoItemsWidget(const QString &iconName, const QString &message, bool compact = false,
                  QWidget *parent = nullptr);
};

} // namespace velmaro
