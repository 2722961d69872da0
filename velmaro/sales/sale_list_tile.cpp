#include "velmaro/sales/sale_list_tile.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/shimmer.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/sales/delete_confirmation.h"
#include "velmaro/sales/installments_badge.h"
#include "velmaro/sales/payment_method_badge.h"
#include "velmaro/sales/payment_status_badge.h"
#include "velmaro/sales/sale_details_sheet.h"
#include "velmaro_core/repositories/sale_repository.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmaro {

namespace {

// "#12" in bold on a small muted box.
class SaleNumber : public uikit::Text {
public:
    explicit SaleNumber(const QString &text) : uikit::Text(text, uikit::TextStyle::small) {
        setWeight(QFont::Bold);
        setContentsMargins(6, 2, 6, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(uikit::themeColors().muted);
            p.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        uikit::Text::paintEvent(e);
    }
};

} // namespace

SaleListTile::SaleListTile(std::shared_ptr<Sale> sale, std::function<void()> onChanged,
                           QWidget *parent)
    : ClickableRow(parent), _sale(std::move(sale)), _onChanged(std::move(onChanged)) {
    setFixedHeight(rowHeight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    // Number, date, member and badges: four sixths of the width.
    auto *left = new QHBoxLayout;
    left->setSpacing(6);
    left->addWidget(new SaleNumber(QStringLiteral("#") +
                                   (_sale->id ? QString::number(*_sale->id) : QStringLiteral("-"))),
                    0, Qt::AlignVCenter);
    left->addSpacing(4);
    left->addWidget(new uikit::Icon(QStringLiteral("calendar"), 14, uikit::Role::mutedForeground));
    auto *date = new uikit::Text(
        _sale->date.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    date->setPixelSize(13);
    left->addWidget(date);
    left->addSpacing(25 - left->spacing());
    left->addWidget(new uikit::Icon(QStringLiteral("user"), 14, uikit::Role::mutedForeground));
    _memberSlot = new QHBoxLayout;
    _memberSlot->setContentsMargins(0, 0, 0, 0);
    left->addLayout(_memberSlot, 1);
    left->addSpacing(10 - left->spacing());
    _badges = new QWidget;
    auto *badges = new QHBoxLayout(_badges);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(6);
    badges->addWidget(new PaymentStatusBadge(_sale->completed));
    badges->addWidget(new PaymentMethodBadge(_sale->paymentMethod));
    if (InstallmentsBadge::usesInstallments(*_sale)) badges->addWidget(new InstallmentsBadge);
    left->addWidget(_badges);
    row->addLayout(left, 4);

    // The total, right-aligned: two sixths.
    auto *caption = new uikit::Text(QStringLiteral("Totale"), uikit::TextStyle::small,
                                    uikit::Role::mutedForeground);
    caption->setPixelSize(12);
    caption->setAlignment(Qt::AlignRight);
    auto *total =
        new uikit::Text(euroPrefix(_sale->total), uikit::TextStyle::body, uikit::Role::primary);
    total->setWeight(QFont::DemiBold);
    total->setAlignment(Qt::AlignRight);
    auto *right = uikit::column({caption, total}, 2);
    row->addLayout(right, 2);

    _delete = uikit::Button::iconOnly(QStringLiteral("trash-2"), uikit::Button::Variant::outline,
                                      uikit::Button::Size::iconSmall);
    _delete->setIconColor(uikit::themeColors().destructiveText);
    _delete->setToolTip(QStringLiteral("Elimina vendita"));
    connect(_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
    connect(this, &ClickableRow::clicked, this, [this] { openDetails(); });
    row->addWidget(_delete, 0, Qt::AlignVCenter);

    auto *shimmer = new uikit::Shimmer(QSize(80, 10), 4);
    _memberShown = shimmer;
    _memberSlot->addWidget(shimmer, 0, Qt::AlignVCenter);
    _memberSlot->addStretch(1);
    loadMember();
}

QString SaleListTile::memberName(const std::optional<User> &member) {
    const auto part = [](const std::optional<QString> &s) { return s ? *s : QStringLiteral("-"); };
    if (!member) return QStringLiteral("- -");
    return (part(member->name) + QLatin1Char(' ') + part(member->surname)).trimmed();
}

QCoro::Task<void> SaleListTile::loadMember() {
    QPointer<SaleListTile> self(this);
    QString shown;
    try {
        shown = memberName(co_await UserRepository::get(_sale->userId));
    } catch (const std::exception &e) {
        qDebug() << "sale row: member" << errorText(e);
        shown = QStringLiteral("Errore nel caricamento");
    }
    if (!self) co_return;
    delete _memberShown;
    auto *name = new uikit::Text(shown);
    name->setElided(true);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _memberShown = name;
    _memberSlot->insertWidget(0, name, 1);
    _memberLoading = false;
}

QString SaleListTile::memberText() const {
    if (_memberLoading) return {};
    return static_cast<uikit::Text *>(_memberShown)->text();
}

QStringList SaleListTile::badgeTexts() const {
    QStringList out;
    for (auto *badge : _badges->findChildren<uikit::Badge *>())
        out << badge->text();
    return out;
}

QCoro::Task<void> SaleListTile::openDetails() {
    QPointer<SaleListTile> self(this);
    // The list may rebuild its rows meanwhile: the action outlives this row.
    const std::function<void()> changed = _onChanged;
    co_await SaleDetailsSheet::present(this, _sale);
    if (changed) changed();
}

QCoro::Task<void> SaleListTile::confirmDelete() {
    const std::optional<int> id = _sale->id;
    const std::function<void()> changed = _onChanged;
    const bool deleted = co_await confirmDeletion(
        this,
        QStringLiteral("Confermando eliminerai in maniera irreversibile questa vendita. "
                       "Procedere?"),
        [id]() -> QCoro::Task<void> {
            if (!id) throw Exception(QStringLiteral("La vendita non è stata salvata"));
            co_await SaleRepository::remove(*id);
        });
    if (deleted && changed) changed();
}

} // namespace velmaro
