#pragma once

#include "velmaro_core/models/course.h"
#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/util/clock.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace uikit {
class CrossFade;
class Tabs;
class Text;
class Button;
} // namespace uikit

namespace velmaro {

class Cart;
class CoursePlansTile;
class NewSaleProvider;

// Step 2 of the wizard: on the left the tabs "Piani" (the courses with their
// plans) and "Prodotti" (the catalogue), from which the desk adds to the
// draft; on the right the cart. A sale holds at most one plan; products go
// in as often as they are added.
class SelectProductsSection : public QWidget {
    Q_OBJECT
public:
    SelectProductsSection(NewSaleProvider &provider, std::function<void()> onCheckout,
                          const Clock &clock = Clock::system(), QWidget *parent = nullptr);

    // "Aggiungi" on a plan: into the cart in place of any other; then the
    // badge for a member without subscription, or the new expiry.
    QCoro::Task<void> addPlan(std::shared_ptr<Plan> plan);
    void addProduct(const std::shared_ptr<Product> &product);

    enum class State { loading, failed, empty, list };
    State coursesState() const { return _coursesState; }
    State productsState() const { return _productsState; }
    uikit::Tabs *tabs() const { return _tabs; }
    // Null until the draft's plan has been read.
    Cart *cart() const { return _cart; }
    QList<CoursePlansTile *> courseTiles() const { return _courseTiles; }
    // The products as listed, with their "Aggiungi" buttons.
    const QList<std::shared_ptr<Product>> &products() const { return _products; }
    QList<uikit::Button *> productButtons() const { return _productButtons; }
    QStringList productRowTexts() const;

signals:
    void coursesLoaded();
    void productsLoaded();
    void cartShown();

private:
    QCoro::Task<void> _loadCourses();
    QCoro::Task<void> _loadProducts();
    QCoro::Task<void> _showCart();
    void _buildProducts();
    void _planPriceChanged(const Plan &plan);
    void _productPriceChanged(const Product &product);

    NewSaleProvider &_provider;
    std::function<void()> _onCheckout;
    const Clock &_clock;
    uikit::Tabs *_tabs;
    uikit::CrossFade *_courses;
    uikit::CrossFade *_productsBox;
    QVBoxLayout *_cartSlot;
    Cart *_cart = nullptr;
    State _coursesState = State::loading;
    State _productsState = State::loading;
    QList<CoursePlansTile *> _courseTiles;
    QList<std::shared_ptr<Product>> _products;
    QList<uikit::Button *> _productButtons;
    QList<uikit::Text *> _productPrices;
};

} // namespace velmaro
