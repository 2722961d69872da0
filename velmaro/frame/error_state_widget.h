#pragma once

#include <QWidget>

namespace velmaro {

// A centred error icon (destructive colour) and message for a failed load.
class ErrorStateWidget : public QWidget {
    Q_OBJECT
public:
    explicit ErrorStateWidget(const QString &message, bool compact = false,
                              QWidget *parent = nullptr);
};

} // namespace velmaro
