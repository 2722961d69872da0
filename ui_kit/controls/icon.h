#pragma once

#include "ui_kit/theme/palette.h"

#include <QWidget>

#include <optional>

namespace uikit {

// An icon that follows the theme: drawn in a palette role or a fixed colour.
class Icon : public QWidget {
    Q_OBJECT
public:
    explicit Icon(const QString &name, int size = 16, Role role = Role::foreground,
                  QWidget *parent = nullptr);

    void setName(const QString &name);
    void setRole(Role role);
    void setColor(const QColor &color);
    void setIconSize(int size);
    const QString &name() const { return _name; }
    QColor color() const;

    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _name;
    int _size;
    Role _role;
    std::optional<QColor> _color;
};

} // namespace uikit
