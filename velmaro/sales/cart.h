#pragma once

#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/util/clock.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace uikit {
class Button;
class Text;
class TextField;
} // namespace uikit

namespace velmaro {

class NewSaleProvider;

// The draft's lines beside the plan and product picker: the plan with its
// price and the member's new expiry, the products grouped by name with
// their price and count, the count and total, "Svuota" and "Checkout".
// Follows the draft: it is built again after every change of it.
class Cart : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onCheckout;
        // A price typed in the cart, for the lists the picker shows.
        std::function<void(const Plan &)> onPlanPrice;
        std::function<void(const Product &)> onProductPrice;
        const Clock *clock = &Clock::system();
    };

    Cart(NewSaleProvider &provider, Params params, QWidget *parent = nullptr);

    // Every product entry, and one more for a plan.
    int itemCount() const;
    QString countText() const { return _countText; }
    QString totalText() const { return _totalText; }
    bool isEmpty() const;
    uikit::Button *clearButton() const { return _clear; }
    uikit::Button *checkoutButton() const { return _checkout; }

    // The lines as they stand (tests and pictures).
    struct PlanLine {
        uikit::TextField *price;
        uikit::Text *currentExpiry;
        uikit::Button *expiry;
        uikit::Button *remove;
    };
    struct ProductLine {
        QString name;
        int count;
        uikit::TextField *price;
        uikit::Button *minus, *plus;
    };
    const std::optional<PlanLine> &planLine() const { return _planLine; }
    const QList<ProductLine> &productLines() const { return _productLines; }
    // Picks a date in the "Scadenza" calendar, or clears it (none).
    void pickExpiry(std::optional<QDate> date);

    static constexpr int width = 440;

private:
    void _scheduleRebuild();
    void _rebuild();
    QWidget *_buildPlanLine(const Plan &plan);
    QWidget *_buildProductLine(int first, int count);
    void _attempt(const std::function<void()> &change);
    // The first product of a line (grouped by name) in the draft as it is now.
    std::optional<Product> _lineProduct(const QString &name) const;

    NewSaleProvider &_provider;
    Params _p;
    QWidget *_content = nullptr;
    QVBoxLayout *_layout;
    bool _rebuildPending = false;
    QString _countText, _totalText;
    uikit::Button *_clear = nullptr;
    uikit::Button *_checkout = nullptr;
    std::optional<PlanLine> _planLine;
    QList<ProductLine> _productLines;
};

} // namespace velmaro
