#pragma once

#include "velmaro/shared/clickable_row.h"
#include "velmaro_core/models/product.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// One product of the catalogue: its square icon, name, description and
// price, and a delete button. A tap opens the product dialog on the same
// object; the change action runs when it closes and after a deletion.
class ProductListTile : public ClickableRow {
    Q_OBJECT
public:
    ProductListTile(std::shared_ptr<Product> product, std::function<void()> onChanged,
                    QWidget *parent = nullptr);

    const std::shared_ptr<Product> &product() const { return _product; }
    uikit::Text *nameLabel() const { return _name; }
    uikit::Text *descriptionLabel() const { return _description; }
    uikit::Text *priceLabel() const { return _price; }
    uikit::Button *deleteButton() const { return _delete; }

    static constexpr int rowHeight = 82;

    QCoro::Task<void> openDialog();
    QCoro::Task<void> confirmDelete();

private:
    std::shared_ptr<Product> _product;
    std::function<void()> _onChanged;
    uikit::Text *_name, *_description, *_price;
    uikit::Button *_delete;
};

} // namespace velmaro
