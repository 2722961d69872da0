#pragma once

#include "ui_kit/overlays/sheet.h"
#include "velmaro/shared/record_list_model.h"
#include "velmaro_core/models/product.h"

#include <QCoro/QCoroTask>

namespace uikit {
class CrossFade;
class LazyListView;
} // namespace uikit

namespace velmaro {

// "Gestione Prodotti": the catalogue, read again after every dialog and
// deletion, with "Nuovo Prodotto". It slides in from the bottom, 90 % of the
// window's height.
class ProductsSheet : public uikit::Sheet {
    Q_OBJECT
public:
    explicit ProductsSheet(QWidget *context);

    static QCoro::Task<void> present(QWidget *context);

    enum class State { loading, failed, empty, list };
    State state() const { return _state; }
    uikit::Button *newButton() const { return _new; }
    uikit::LazyListView *listView() const { return _list; }
    RecordListModel<Product> *model() const { return _model; }

    void reload();
    QCoro::Task<void> createProduct();

signals:
    // The answer of the latest read is on screen.
    void loaded();

private:
    QCoro::Task<void> _load(quint64 generation);
    void _showState(QWidget *content, State state);

    uikit::Button *_new;
    uikit::CrossFade *_body;
    uikit::LazyListView *_list = nullptr;
    RecordListModel<Product> *_model = nullptr;
    State _state = State::loading;
    quint64 _generation = 0;
};

} // namespace velmaro
