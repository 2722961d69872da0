#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QString>
#include <QWidget>

namespace velmaro {

// The sync button's failure text: white 12 pt text on a red box with round
// corners, laid over the window above the button it belongs to.
class SyncErrorTooltip : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    explicit SyncErrorTooltip(const QString &text, QWidget *window);

    const QString &text() const { return _text; }
    // Above the anchor, centred on it and kept inside the window (the text
    // wraps to fit).
    void placeAbove(const QWidget *anchor);

    QSize sizeHint() const override;
    QList<uikit::PaintedText> paintedTexts() const override;

    static constexpr QRgb backgroundArgb = 0xFFDC2626;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRect _textRect(int width) const;
    int _maxTextWidth() const;

    QString _text;
};

} // namespace velmaro
