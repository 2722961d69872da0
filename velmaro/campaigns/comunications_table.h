#pragma once

#include "velmaro_core/models/comunication.h"

#include <QList>
#include <QWidget>

class QScrollArea;

namespace velmaro {

class ComunicationRow;

// The campaigns listed, newest first: a bordered box with a header row and a
// row per campaign that scrolls when it does not fit, or the empty-list
// message when there is none.
class ComunicationsTable : public QWidget {
    Q_OBJECT
public:
    explicit ComunicationsTable(const QList<Comunication> &campaigns, QWidget *parent = nullptr);

    const QList<ComunicationRow *> &rows() const { return _rows; }
    bool isEmptyMessageShown() const { return _rows.isEmpty(); }
    QScrollArea *scrollArea() const { return _scroll; }

signals:
    void deleteRequested(const velmaro::Comunication &campaign);

private:
    QList<ComunicationRow *> _rows;
    QScrollArea *_scroll = nullptr;
};

} // namespace velmaro
