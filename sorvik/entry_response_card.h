#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

namespace uikit {
class Text;
}

namespace sorvik {

// One labelled value of the result dialog: the value in large text, its
// label under it in muted text. A text colour applies to both texts.
class EntryResponseCard : public QFrame {
    Q_OBJECT
public:
    EntryResponseCard(const QString &label, const QString &value,
                      std::optional<QColor> textColor = std::nullopt,
                      std::optional<QColor> backgroundColor = std::nullopt, qreal scale = 1,
                      QWidget *parent = nullptr);

    // Another value and look for the same label, as a new card would show them.
    void setValue(const QString &value, std::optional<QColor> textColor = std::nullopt,
                  std::optional<QColor> backgroundColor = std::nullopt);

    QString label() const;
    QString value() const;
    uikit::Text *valueText() const { return _value; }
    const std::optional<QColor> &textColor() const { return _textColor; }
    const std::optional<QColor> &backgroundColor() const { return _backgroundColor; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _applyLook(std::optional<QColor> textColor, std::optional<QColor> backgroundColor);

    uikit::Text *_value;
    uikit::Text *_label;
    std::optional<QColor> _textColor;
    std::optional<QColor> _backgroundColor;
};

} // namespace sorvik
