#include "velmaro/sales/products_sheet.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/cross_fade.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/frame/error_state_widget.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/sales/product_dialog.h"
#include "velmaro/sales/product_list_tile.h"
#include "velmaro/sales/waiting_view.h"
#include "velmaro_core/repositories/product_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kPad = 24;
}

ProductsSheet::ProductsSheet(QWidget *context) : uikit::Sheet(context, Side::bottom) {
    setExtentFraction(0.9);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPad, 20, 16, 14);
    header->setSpacing(12);
    header->addWidget(new uikit::Text(QStringLiteral("Gestione Prodotti"), uikit::TextStyle::h2));
    header->addStretch(1);
    _new = new uikit::Button(QStringLiteral("Nuovo Prodotto"), uikit::Button::Variant::secondary);
    _new->setIconName(QStringLiteral("plus"));
    connect(_new, &QPushButton::clicked, this, [this] { createProduct(); });
    header->addWidget(_new);
    auto *close = uikit::Button::iconOnly(QStringLiteral("x"), uikit::Button::Variant::ghost,
                                          uikit::Button::Size::iconSmall);
    close->setToolTip(QStringLiteral("Chiudi"));
    connect(close, &QPushButton::clicked, this, &Overlay::dismiss);
    header->addWidget(close);
    col->addLayout(header);
    col->addWidget(new uikit::Separator);

    _body = new uikit::CrossFade(200);
    auto *bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(kPad, 8, kPad, kPad);
    bodyBox->addWidget(_body);
    col->addLayout(bodyBox, 1);
    setContent(content);
    reload();
}

QCoro::Task<void> ProductsSheet::present(QWidget *context) {
    auto *sheet = new ProductsSheet(context);
    co_await sheet->openAndWait();
}

void ProductsSheet::reload() {
    _showState(waitingView(), State::loading);
    _load(++_generation);
}

QCoro::Task<void> ProductsSheet::_load(quint64 generation) {
    QPointer<ProductsSheet> self(this);
    std::optional<QList<Product>> products;
    try {
        products = co_await ProductRepository::list();
    } catch (const std::exception &e) {
        qWarning() << "products:" << errorText(e);
    }
    if (!self || generation != _generation) co_return;
    if (!products) {
        _showState(new ErrorStateWidget(QStringLiteral("Errore nel caricamento dei prodotti")),
                   State::failed);
    } else if (products->isEmpty()) {
        _showState(
            new NoItemsWidget(QStringLiteral("package"), QStringLiteral("Nessun prodotto trovato")),
            State::empty);
    } else {
        auto *list = new uikit::LazyListView;
        auto *model = new RecordListModel<Product>(list);
        model->setRecords(*products);
        list->setRowHeight(ProductListTile::rowHeight);
        list->setRowFactory([this, model](int row) -> QWidget * {
            return new ProductListTile(model->recordAt(row), [self = QPointer(this)] {
                if (self) self->reload();
            });
        });
        list->setModel(model);
        _showState(list, State::list);
        _list = list;
        _model = model;
    }
    emit loaded();
}

void ProductsSheet::_showState(QWidget *content, State state) {
    _list = nullptr;
    _model = nullptr;
    _state = state;
    _body->setWidget(content);
}

QCoro::Task<void> ProductsSheet::createProduct() {
    QPointer<ProductsSheet> self(this);
    co_await ProductDialog::present(this, nullptr);
    if (self) reload();
}

} // namespace velmaro
