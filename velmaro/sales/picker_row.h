#pragma once

#include <QWidget>

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// One thing the cart can take: an optional icon, the name over a muted
// detail line (its price), and an outline "Aggiungi".
class PickerRow : public QWidget {
    Q_OBJECT
public:
    PickerRow(const QString &iconName, const QString &name, const QString &detail,
              QWidget *parent = nullptr);

    uikit::Text *detailLabel() const { return _detail; }
    uikit::Button *addButton() const { return _add; }

signals:
    void added();

private:
    uikit::Text *_detail;
    uikit::Button *_add;
};

} // namespace velmaro
