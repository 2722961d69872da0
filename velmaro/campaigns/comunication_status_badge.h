#pragma once

#include "velmaro_core/enums/comunication_status.h"

#include <QColor>
#include <QWidget>

namespace velmaro {

// Where a campaign stands, as a rounded pill in the status's colour.
class ComunicationStatusBadge : public QWidget {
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

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ComunicationStatus _status;
};

} // namespace velmaro
