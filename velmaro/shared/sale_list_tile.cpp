#include "velmaro/shared/sale_list_tile.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/feedback/shimmer.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/shared/delete_confirmation.h"
#include "velmaro/shared/installments_badge.h"
#include "velmaro/shared/page_openings.h"
#include "velmaro/shared/payment_method_badge.h"
#include "velmaro/shared/payment_status_badge.h"
#include "velmaro_core/repositories/sale_repository.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QPainter>

namespace velmaro {

namespace {

constexpr int kPad = 12, kIcon = 14, kIconGap = 6, kBadgeGap = 6;

QFont numberFont() { return uikit::font(uikit::TextStyle::small, QFont::Bold); }
QFont dateFont() {
    QFont f = uikit::font(uikit::TextStyle::body);
    f.setPixelSize(13);
    return f;
}
QFont nameFont() { return uikit::font(uikit::TextStyle::body); }
QFont captionFont() {
    QFont f = uikit::font(uikit::TextStyle::small);
    f.setPixelSize(12);
    return f;
}
QFont totalFont() { return uikit::font(uikit::TextStyle::body, QFont::DemiBold); }

} // namespace

SaleListTile::SaleListTile(std::shared_ptr<Sale> sale, std::function<void()> onChanged,
                           QWidget *parent)
    : ClickableRow(parent), _sale(std::move(sale)), _onChanged(std::move(onChanged)) {
    setFixedHeight(rowHeight);
    _number = QStringLiteral("#") + (_sale->id ? QString::number(*_sale->id) : QStringLiteral("-"));
    _date = _sale->date.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    _total = euroPrefix(_sale->total);

    _badges << new PaymentStatusBadge(_sale->completed, this)
            << new PaymentMethodBadge(_sale->paymentMethod, this);
    if (InstallmentsBadge::usesInstallments(*_sale)) _badges << new InstallmentsBadge(this);
    _shimmer = new uikit::Shimmer(QSize(80, 10), 4, this);

    _delete = uikit::Button::iconOnly(QStringLiteral("trash-2"), uikit::Button::Variant::outline,
                                      uikit::Button::Size::iconSmall, this);
    _delete->setIconColor(uikit::themeColors().destructiveText);
    _delete->setToolTip(QStringLiteral("Elimina vendita"));
    connect(_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
    connect(this, &ClickableRow::clicked, this, [this] { openDetails(); });
    _placeChildren();
    _loadMember();
}

SaleListTile::Geometry SaleListTile::_geometry() const {
    // From the left: four sixths for number, date, member and badges, two
    // sixths for the total, then the delete button.
    const int buttonWidth = _delete->sizeHint().width();
    const int room = std::max(0, width() - 2 * kPad - buttonWidth - 2 * kPad);
    const int leftEnd = kPad + room * 4 / 6;
    const int rightEnd = leftEnd + kPad + room * 2 / 6;
    const int mid = height() / 2;
    Geometry g;

    const QFontMetrics number(numberFont());
    const int boxHeight = number.height() + 4;
    g.number = QRect(kPad, mid - boxHeight / 2, number.horizontalAdvance(_number) + 12, boxHeight);
    int x = g.number.right() + 1 + 10;
    g.dateIcon = QRect(x, mid - kIcon / 2, kIcon, kIcon);
    x += kIcon + kIconGap;
    const QFontMetrics date(dateFont());
    g.date = QRect(x, mid - date.height() / 2, date.horizontalAdvance(_date) + 1, date.height());
    x = g.date.right() + 1 + 25;
    g.memberIcon = QRect(x, mid - kIcon / 2, kIcon, kIcon);
    x += kIcon + kIconGap;
    int badges = 0;
    for (auto *b : _badges)
        badges += b->sizeHint().width() + kBadgeGap;
    const int nameEnd = std::max(x, leftEnd - badges - 10 + kBadgeGap);
    const QFontMetrics name(nameFont());
    g.member = QRect(x, mid - name.height() / 2, nameEnd - x, name.height());

    const QFontMetrics caption(captionFont()), total(totalFont());
    const int block = caption.height() + 2 + total.height();
    g.totalCaption =
        QRect(leftEnd + kPad, mid - block / 2, rightEnd - leftEnd - kPad, caption.height());
    g.total = QRect(g.totalCaption.left(), g.totalCaption.bottom() + 1 + 2, g.totalCaption.width(),
                    total.height());
    return g;
}

void SaleListTile::_placeChildren() {
    const Geometry g = _geometry();
    const int mid = height() / 2;
    // Gone once the member's name is shown.
    if (_shimmer) _shimmer->move(g.member.left(), mid - 5);
    int x = g.member.right() + 1 + 10;
    for (auto *b : std::as_const(_badges)) {
        const QSize hint = b->sizeHint();
        b->setGeometry(x, mid - hint.height() / 2, hint.width(), hint.height());
        x += hint.width() + kBadgeGap;
    }
    const QSize button = _delete->sizeHint();
    _delete->setGeometry(width() - kPad - button.width(), mid - button.height() / 2, button.width(),
                         button.height());
}

void SaleListTile::resizeEvent(QResizeEvent *e) {
    ClickableRow::resizeEvent(e);
    _placeChildren();
}

void SaleListTile::paintEvent(QPaintEvent *e) {
    ClickableRow::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &pal = uikit::themeColors();
    const Geometry g = _geometry();
    const qreal dpr = devicePixelRatioF();

    p.setPen(Qt::NoPen);
    p.setBrush(pal.muted);
    p.drawRoundedRect(QRectF(g.number), 4, 4);
    p.drawPixmap(g.dateIcon.topLeft(),
                 uikit::iconPixmap(QStringLiteral("calendar"), pal.mutedForeground, kIcon, dpr));
    p.drawPixmap(g.memberIcon.topLeft(),
                 uikit::iconPixmap(QStringLiteral("user"), pal.mutedForeground, kIcon, dpr));
    for (const uikit::PaintedText &t : _texts(g))
        uikit::drawPainted(p, t);
}

QList<uikit::PaintedText> SaleListTile::paintedTexts() const { return _texts(_geometry()); }

QList<uikit::PaintedText> SaleListTile::_texts(const Geometry &g) const {
    const auto &pal = uikit::themeColors();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<uikit::PaintedText> out{
        {_number, g.number, numberFont(), pal.foreground, Qt::AlignCenter},
        {_date, g.date, dateFont(), pal.foreground, left},
    };
    if (!_shimmer)
        out << uikit::PaintedText{
            QFontMetrics(nameFont()).elidedText(_member, Qt::ElideRight, g.member.width()),
            g.member,
            nameFont(),
            pal.foreground,
            left,
            true};
    out << uikit::PaintedText{QStringLiteral("Totale"), g.totalCaption, captionFont(),
                              pal.mutedForeground, right}
        << uikit::PaintedText{_total, g.total, totalFont(), pal.primary, right};
    return out;
}

QString SaleListTile::memberName(const std::optional<User> &member) {
    const auto part = [](const std::optional<QString> &s) { return s ? *s : QStringLiteral("-"); };
    if (!member) return QStringLiteral("- -");
    return (part(member->name) + QLatin1Char(' ') + part(member->surname)).trimmed();
}

QCoro::Task<void> SaleListTile::_loadMember() {
    QPointer<SaleListTile> self(this);
    QString shown;
    try {
        shown = memberName(co_await UserRepository::get(_sale->userId));
    } catch (const std::exception &e) {
        qDebug() << "sale row: member" << errorText(e);
        shown = QStringLiteral("Errore nel caricamento");
    }
    if (!self) co_return;
    delete _shimmer;
    _shimmer = nullptr;
    _member = shown;
    setToolTip(shown);
    update();
}

QStringList SaleListTile::badgeTexts() const {
    QStringList out;
    for (auto *badge : _badges)
        out << badge->text();
    return out;
}

QCoro::Task<void> SaleListTile::openDetails() {
    // The list may rebuild its rows meanwhile: the action outlives this row.
    const std::function<void()> changed = _onChanged;
    if (const auto &open = pageOpenings().saleDetails) co_await open(this, _sale);
    if (changed) changed();
}

QCoro::Task<void> SaleListTile::confirmDelete() {
    const std::optional<int> id = _sale->id;
    const std::function<void()> changed = _onChanged;
    const bool deleted = co_await confirmDeletion(
        this,
        QStringLiteral("Confermando eliminerai in maniera irreversibile questa vendita (il cliente "
                       "e i suoi dati restano). Procedere?"),
        [id]() -> QCoro::Task<void> {
            if (!id) throw Exception(QStringLiteral("La vendita non è stata salvata"));
            co_await SaleRepository::remove(*id);
        });
    if (deleted && changed) changed();
}

} // namespace velmaro
