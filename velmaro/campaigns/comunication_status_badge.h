#pragma once

#include "ui_kit/layout/painted_texts.h"
#include "velmaro_core/enums/comunication_status.h"

#include <QColor>
#include <QWidget>

namespace velmaro {

// Where a campaign stands, as a rounded pill in the status's colour.
class ComunicationStatusBadge : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    explicit ComunicationStatusBadge(ComunicationStatus status, QWidget *parent = nullptr);

    // "Completata", "Attiva", "Programmata".
    static QString label(ComunicationStatus status);
    static QColor color(ComunicationStatus status);

    ComunicationStatus status() const { return _status; }
    QString text() const { return label(_status); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QList<uikit::PaintedText> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF _pill() const;

    ComunicationStatus _status;
};

} // namespace velmaro
