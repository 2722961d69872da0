#include "velmaro/campaigns/comunication_row.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/campaigns/comunication_status_badge.h"
#include "velmaro/campaigns/comunication_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velmaro {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy HH:mm");

// A cell: whatever it holds, it takes its column's width and no more; its
// text takes what its icon leaves.
QWidget *cell(std::initializer_list<QWidget *> parts, int gap = 6) {
    auto *w = new QWidget;
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(gap);
    bool filled = false;
    for (QWidget *part : parts) {
        const bool isText = qobject_cast<uikit::Text *>(part) != nullptr;
        l->addWidget(part, isText ? 1 : 0);
        filled |= isText;
    }
    if (!filled) l->addStretch(1);
    return w;
}

uikit::Text *text(const QString &s, uikit::TextStyle style = uikit::TextStyle::small,
                  uikit::Role role = uikit::Role::foreground) {
    auto *t = new uikit::Text(s, style, role);
    t->setElided(true);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return t;
}

QColor deliveryColor(ComunicationRow::Delivery d) {
    switch (d) {
    case ComunicationRow::Delivery::waiting:
        return uikit::themeColors().mutedForeground;
    case ComunicationRow::Delivery::delivered:
        return ComunicationStyle::green();
    case ComunicationRow::Delivery::notDelivered:
        return uikit::themeColors().destructiveText;
    }
    return {};
}

QString deliveryIcon(ComunicationRow::Delivery d) {
    switch (d) {
    case ComunicationRow::Delivery::waiting:
        return QStringLiteral("clock");
    case ComunicationRow::Delivery::delivered:
        return QStringLiteral("circle-check");
    case ComunicationRow::Delivery::notDelivered:
        return QStringLiteral("circle-x");
    }
    return {};
}

// How one recipient's delivery went: an icon and a word on a faint fill of
// its colour.
class DeliveryChip : public QWidget, public uikit::PaintsTexts {
public:
    explicit DeliveryChip(ComunicationRow::Delivery delivery) : _delivery(delivery) {
        QFont f = uikit::font(uikit::TextStyle::caption, QFont::Medium);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("deliveryChip"));
        connect(&uikit::Theme::instance(), &uikit::Theme::changed, this,
                qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override {
        return {kPad + kIcon + 5 + fontMetrics().horizontalAdvance(_label()) + kPad, 22};
    }
    QList<uikit::PaintedText> paintedTexts() const override {
        const int x = kPad + kIcon + 5;
        return {
            {_label(), uikit::lineIn(QRect(x, 0, width() - x, height()), font()), font(), _ink()}};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(uikit::withAlpha(deliveryColor(_delivery), 0.12));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.drawPixmap(
            kPad, (height() - kIcon) / 2,
            uikit::iconPixmap(deliveryIcon(_delivery), _ink(), kIcon, devicePixelRatioF()));
        for (const uikit::PaintedText &t : paintedTexts())
            uikit::drawPainted(p, t);
    }

private:
    QString _label() const { return ComunicationRow::deliveryLabel(_delivery); }
    // The delivery's colour, made to read on its faint fill.
    QColor _ink() const {
        const QColor c = deliveryColor(_delivery);
        return ComunicationStyle::readableOn(c, uikit::mix(c, uikit::themeColors().muted, 0.12));
    }
    static constexpr int kPad = 8, kIcon = 12;
    ComunicationRow::Delivery _delivery;
};

// The block under an expanded row, on the muted fill.
class RecipientsBlock : public QWidget {
public:
    RecipientsBlock() {
        setObjectName(QStringLiteral("recipientsBlock"));
        connect(&uikit::Theme::instance(), &uikit::Theme::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), uikit::themeColors().muted);
    }
};

QString texts(QWidget *w) {
    if (auto *badge = qobject_cast<ComunicationStatusBadge *>(w)) return badge->text();
    QStringList out;
    for (auto *t : w->findChildren<uikit::Text *>())
        out << t->text();
    for (auto *b : w->findChildren<ComunicationStatusBadge *>())
        out << b->text();
    return out.join(QLatin1Char('\n'));
}

} // namespace

ComunicationRow::Delivery ComunicationRow::delivery(const Comunication &campaign,
                                                    const ComunicationUser &recipient) {
    if (campaign.status != ComunicationStatus::completed && !recipient.delivered)
        return Delivery::waiting;
    return recipient.delivered.value_or(false) ? Delivery::delivered : Delivery::notDelivered;
}

QString ComunicationRow::deliveryLabel(Delivery d) {
    switch (d) {
    case Delivery::waiting:
        return QStringLiteral("In attesa");
    case Delivery::delivered:
        return QStringLiteral("Consegnato");
    case Delivery::notDelivered:
        return QStringLiteral("Non consegnato");
    }
    return {};
}

QString ComunicationRow::outcomeText(const Comunication &campaign) {
    if (!campaign.success) return QStringLiteral("-");
    return QStringLiteral("%1/%2").arg(*campaign.success).arg(campaign.users.size());
}

QString ComunicationRow::createdText(const Comunication &campaign) {
    return campaign.createdAt ? campaign.createdAt->toLocal().toQDateTime().toString(kDateFormat)
                              : QStringLiteral("-");
}

QString ComunicationRow::scheduledText(const Comunication &campaign) {
    return campaign.scheduledAt
               ? campaign.scheduledAt->toLocal().toQDateTime().toString(kDateFormat)
               : QStringLiteral("Invio immediato");
}

QString ComunicationRow::contactText(const ComunicationUser &recipient) {
    if (recipient.email && !recipient.email->isEmpty()) return *recipient.email;
    if (recipient.phone && !recipient.phone->isEmpty()) return *recipient.phone;
    return QStringLiteral("-");
}

void ComunicationRow::layCells(QHBoxLayout *row, const std::array<QWidget *, columnCount> &cells) {
    row->setContentsMargins(sidePadding, 0, sidePadding - 8, 0);
    row->setSpacing(cellGap);
    for (int i = 0; i < columnCount; ++i) {
        QWidget *w = cells[std::size_t(i)];
        if (shares[std::size_t(i)] == 0) {
            w->setFixedWidth(i == 0 ? expandWidth : deleteWidth);
            row->addWidget(w, 0);
        } else {
            w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
            row->addWidget(w, shares[std::size_t(i)]);
        }
    }
}

ComunicationRow::ComunicationRow(Comunication campaign, QWidget *parent)
    : QWidget(parent), _campaign(std::move(campaign)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _line = new QWidget;
    _line->setMinimumHeight(58);
    _line->installEventFilter(this);
    auto *line = new QHBoxLayout(_line);

    auto *expand = new QWidget;
    auto *expandLayout = new QHBoxLayout(expand);
    expandLayout->setContentsMargins(0, 0, 0, 0);
    if (isExpandable()) {
        _chevron =
            new uikit::Icon(QStringLiteral("chevron-right"), 16, uikit::Role::mutedForeground);
        expandLayout->addWidget(_chevron, 0, Qt::AlignCenter);
        _line->setCursor(Qt::PointingHandCursor);
    }

    auto *nameCell = new QWidget;
    auto *nameColumn = new QVBoxLayout(nameCell);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(2);
    auto *name = text(_campaign.name, uikit::TextStyle::body);
    name->setWeight(QFont::Bold);
    nameColumn->addWidget(name);
    if (const QString d = _campaign.description.value_or(QString()); !d.isEmpty()) {
        // One line: the first line of the text, cut at the column's edge.
        auto *description = text(QString(d).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                 uikit::TextStyle::caption, uikit::Role::mutedForeground);
        description->setToolTip(d);
        nameColumn->addWidget(description);
    }

    auto *channel = cell(
        {new uikit::Icon(ComunicationStyle::channelIcon(_campaign.type), 14,
                         uikit::Role::mutedForeground),
         text(toString(_campaign.type), uikit::TextStyle::small, uikit::Role::mutedForeground)});
    auto *count = cell({new uikit::Icon(QStringLiteral("users"), 14, uikit::Role::mutedForeground),
                        text(QString::number(_campaign.users.size()))});
    auto *created = cell({text(createdText(_campaign))});
    auto *scheduled = cell({text(scheduledText(_campaign))});
    auto *status = cell({new ComunicationStatusBadge(_campaign.status)});
    auto *result = text(outcomeText(_campaign));
    result->setWeight(QFont::Medium);
    auto *outcome = cell({result});

    _delete = uikit::Button::iconOnly(QStringLiteral("trash-2"), uikit::Button::Variant::ghost,
                                      uikit::Button::Size::iconSmall);
    _delete->setTextRole(uikit::Role::destructiveText);
    _delete->setToolTip(QStringLiteral("Elimina campagna"));
    connect(_delete, &QPushButton::clicked, this, [this] { emit deleteRequested(_campaign); });
    auto *deleteCell = new QWidget;
    auto *deleteLayout = new QHBoxLayout(deleteCell);
    deleteLayout->setContentsMargins(0, 0, 0, 0);
    deleteLayout->addWidget(_delete, 0, Qt::AlignCenter);

    _cells = {expand, nameCell, channel, count, created, scheduled, status, outcome, deleteCell};
    layCells(line, _cells);
    outer->addWidget(_line);
}

QString ComunicationRow::cellText(int column) const {
    if (column < 0 || column >= columnCount) return {};
    return texts(_cells[std::size_t(column)]);
}

QWidget *ComunicationRow::_buildRecipients() const {
    auto *block = new RecipientsBlock;
    auto *list = new QVBoxLayout(block);
    list->setContentsMargins(sidePadding + expandWidth + cellGap, 10, sidePadding, 12);
    list->setSpacing(0);
    for (const ComunicationUser &r : _campaign.users) {
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("recipient"));
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 5, 0, 5);
        line->setSpacing(cellGap);
        auto *who = text(r.name + QLatin1Char(' ') + r.surname, uikit::TextStyle::small);
        who->setWeight(QFont::Medium);
        line->addWidget(who, 3);
        line->addWidget(text(contactText(r), uikit::TextStyle::small, uikit::Role::mutedForeground),
                        4);
        auto *chip = new DeliveryChip(delivery(_campaign, r));
        auto *chipCell = cell({chip});
        line->addWidget(chipCell, 3);
        list->addWidget(entry);
    }
    return block;
}

void ComunicationRow::setExpanded(bool on) {
    if (!isExpandable() || on == _expanded) return;
    _expanded = on;
    if (on && !_recipients) {
        _recipients = _buildRecipients();
        layout()->addWidget(_recipients);
    }
    if (_recipients) _recipients->setVisible(on);
    _chevron->setName(on ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right"));
    emit expandedChanged(on);
}

void ComunicationRow::toggle() { setExpanded(!_expanded); }

bool ComunicationRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _line && event->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton && _line->rect().contains(e->position().toPoint()))
            toggle();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmaro
