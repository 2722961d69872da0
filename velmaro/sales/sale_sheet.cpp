#include "velmaro/sales/sale_sheet.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/overlays/dialog.h"
#include "velmaro/sales/checkout_section.h"
#include "velmaro/sales/select_products_section.h"
#include "velmaro/sales/select_user_section.h"
#include "velmaro/sales/selected_user_card.h"
#include "velmaro/sales/shad_stepper.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace velmaro {

namespace {

constexpr int kPad = 24;

// Started by the member step, awaited by nobody: the wizard goes on
// without the member when the read fails.
QCoro::Task<void> startDraft(NewSaleProvider &provider, User member) {
    try {
        co_await provider.create(std::move(member));
    } catch (const std::exception &e) {
        qWarning() << "new sale: member not read:" << errorText(e);
    }
}

} // namespace

SaleSheet::SaleSheet(QWidget *context, int initialStep)
    : SaleSheet(context, initialStep, newSaleProvider()) {}

SaleSheet::SaleSheet(QWidget *context, int initialStep, NewSaleProvider &provider,
                     const Clock &clock)
    : uikit::Sheet(context, Side::bottom), _provider(provider), _clock(clock),
      _step(std::clamp(initialStep, 0, 1)) {
    // Esc and a click outside come to requestClose() instead.
    setDismissible(false);

    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPad, 16, 16, 16);
    header->setSpacing(16);
    _back = new uikit::Button(QString(), uikit::Button::Variant::ghost);
    _back->setIconName(QStringLiteral("arrow-left"));
    _back->setToolTip(QStringLiteral("Indietro"));
    connect(_back, &QPushButton::clicked, this, &SaleSheet::back);
    header->addWidget(_back);
    _stepper =
        new ShadStepper({{QStringLiteral("Seleziona utente"), QStringLiteral("user-round")},
                         {QStringLiteral("Seleziona prodotti"), QStringLiteral("shopping-cart")},
                         {QStringLiteral("Checkout"), QStringLiteral("credit-card")}},
                        _step);
    header->addWidget(_stepper);
    header->addStretch(1);
    _userCard = new SelectedUserCard(_provider, _clock);
    header->addWidget(_userCard);
    _close = uikit::Button::iconOnly(QStringLiteral("x"), uikit::Button::Variant::ghost,
                                     uikit::Button::Size::iconSmall);
    _close->setToolTip(QStringLiteral("Chiudi"));
    connect(_close, &QPushButton::clicked, this, [this] { requestClose(); });
    header->addWidget(_close, 0, Qt::AlignTop);
    col->addLayout(header);
    col->addWidget(new uikit::Separator);

    _sectionSlot = new QVBoxLayout;
    _sectionSlot->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_sectionSlot, 1);
    setContent(content);
    _showStep();
}

QCoro::Task<void> SaleSheet::present(QWidget *context, int initialStep) {
    auto *sheet = new SaleSheet(context, initialStep);
    co_await sheet->openAndWait();
}

void SaleSheet::resizeEvent(QResizeEvent *e) {
    uikit::Sheet::resizeEvent(e);
    // As high as the window less 120, the stepper half as wide as it.
    setExtent(std::max(0, height() - heightGap));
    _stepper->setFixedWidth(std::max(_stepper->minimumSizeHint().width(), width() / 2));
}

void SaleSheet::goTo(int step) {
    _step = std::clamp(step, 0, 2);
    _showStep();
}

void SaleSheet::back() {
    if (_step > 0) goTo(_step - 1);
}

void SaleSheet::_chooseMember(const User &member) {
    // Not awaited: the cart shows the draft, its member arriving with it.
    startDraft(_provider, member);
    goTo(selectProducts);
}

void SaleSheet::_showStep() {
    _stepper->setCurrent(_step);
    _back->setVisible(_step > 0);
    // Built anew at each step; the old one may be what is calling.
    if (_section) {
        _sectionSlot->removeWidget(_section);
        _section->hide();
        _section->deleteLater();
    }
    _userSection = nullptr;
    _productsSection = nullptr;
    _checkoutSection = nullptr;
    switch (_step) {
    case selectUser:
        _section = _userSection =
            new SelectUserSection([this](const User &member) { _chooseMember(member); }, _clock);
        break;
    case selectProducts:
        _section = _productsSection = new SelectProductsSection(
            _provider, [this] { goTo(checkout); }, _clock);
        break;
    default:
        _section = _checkoutSection = new CheckoutSection(_provider, _clock);
        break;
    }
    _sectionSlot->addWidget(_section);
}

QCoro::Task<void> SaleSheet::requestClose() {
    if (_asking) co_return;
    if (!_provider.sale()) {
        done();
        co_return;
    }
    QPointer<SaleSheet> self(this);
    _asking = true;
    auto *dialog = new uikit::Dialog(
        this, QStringLiteral("Salvare la vendita come bozza?"),
        QStringLiteral("Potrai riprenderla in qualsiasi momento dal pulsante \"Nuova vendita\"."));
    dialog->addResultAction(QStringLiteral("Scarta"), uikit::Button::Variant::outline,
                            QStringLiteral("discard"));
    dialog->addResultAction(QStringLiteral("Salva bozza"), uikit::Button::Variant::primary,
                            QStringLiteral("keep"));
    const QString answer = (co_await dialog->openAndWait()).toString();
    if (!self) co_return;
    _asking = false;
    if (answer == u"discard") {
        _provider.clear();
        done();
    } else if (answer == u"keep") {
        done();
    }
}

void SaleSheet::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        requestClose();
        return;
    }
    uikit::Sheet::keyPressEvent(e);
}

void SaleSheet::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (!panel()->geometry().contains(e->position().toPoint())) requestClose();
}

} // namespace velmaro
