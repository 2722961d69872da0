#include "velmaro/sales/product_list_tile.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/sales/product_dialog.h"
#include "velmaro/shared/delete_confirmation.h"
#include "velmaro_core/repositories/product_repository.h"
#include "velmaro_core/util/errors.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmaro {

namespace {

constexpr int kIconBox = 60;

// The product icon on a muted rounded square.
class ProductSquare : public QWidget {
public:
    ProductSquare() {
        setFixedSize(kIconBox, kIconBox);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new uikit::Icon(QStringLiteral("package"), 26, uikit::Role::mutedForeground),
                     0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(uikit::themeColors().muted);
        p.drawRoundedRect(QRectF(rect()), uikit::radius(), uikit::radius());
    }
};

} // namespace

ProductListTile::ProductListTile(std::shared_ptr<Product> product, std::function<void()> onChanged,
                                 QWidget *parent)
    : ClickableRow(parent), _product(std::move(product)), _onChanged(std::move(onChanged)) {
    setFixedHeight(rowHeight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    row->addWidget(new ProductSquare);

    _name = new uikit::Text(_product->name, uikit::TextStyle::body);
    _name->setWeight(QFont::DemiBold);
    _name->setElided(true);
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString description = _product->description.value_or(QString());
    _description = new uikit::Text(description.isEmpty() ? QStringLiteral("-") : description,
                                   uikit::TextStyle::small, uikit::Role::mutedForeground);
    _description->setElided(true);
    _description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (description.isEmpty()) {
        QFont f = _description->font();
        f.setItalic(true);
        _description->setFont(f);
    }
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    text->addStretch(1);
    text->addWidget(_name);
    text->addWidget(_description);
    text->addStretch(1);
    row->addLayout(text, 1);

    auto *caption = new uikit::Text(QStringLiteral("Prezzo"), uikit::TextStyle::small,
                                    uikit::Role::mutedForeground);
    caption->setPixelSize(12);
    caption->setAlignment(Qt::AlignRight);
    _price =
        new uikit::Text(euroPrefix(_product->price), uikit::TextStyle::body, uikit::Role::primary);
    _price->setWeight(QFont::DemiBold);
    _price->setAlignment(Qt::AlignRight);
    auto *price = new QVBoxLayout;
    price->setSpacing(2);
    price->addStretch(1);
    price->addWidget(caption);
    price->addWidget(_price);
    price->addStretch(1);
    row->addLayout(price);

    _delete = uikit::Button::iconOnly(QStringLiteral("trash-2"), uikit::Button::Variant::outline,
                                      uikit::Button::Size::iconSmall);
    _delete->setIconColor(uikit::themeColors().destructiveText);
    _delete->setToolTip(QStringLiteral("Elimina prodotto"));
    connect(_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
    connect(this, &ClickableRow::clicked, this, [this] { openDialog(); });
    row->addWidget(_delete, 0, Qt::AlignVCenter);
}

QCoro::Task<void> ProductListTile::openDialog() {
    const std::function<void()> changed = _onChanged;
    co_await ProductDialog::present(this, _product);
    if (changed) changed();
}

QCoro::Task<void> ProductListTile::confirmDelete() {
    const std::optional<int> id = _product->id;
    const std::function<void()> changed = _onChanged;
    const bool deleted = co_await confirmDeletion(
        this,
        QStringLiteral("Sei sicuro di voler eliminare questo prodotto? Questa azione non può "
                       "essere annullata."),
        [id]() -> QCoro::Task<void> {
            if (!id) throw Exception(QStringLiteral("Il prodotto non è stato salvato"));
            co_await ProductRepository::remove(*id);
        });
    if (deleted && changed) changed();
}

} // namespace velmaro
