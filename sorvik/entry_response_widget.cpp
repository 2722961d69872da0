#include "sorvik/entry_response_widget.h"

#include "sorvik/entry_response_card.h"
#include "sorvik/screen_scale.h"
#include "sorvik/surface.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {

using velmaro::ValidationResponse;
using W = velmaro::ValidationResponseWarnings;

namespace {
QString dateOrDash(const std::optional<velmaro::DateTime> &date) {
    return date ? EntryResponseWidget::dateText(*date) : QStringLiteral("-");
}

// The photo's box: rounded, tinted with the primary colour.
class PhotoBox : public QWidget {
public:
    PhotoBox(QWidget *content, qreal scale)
        : _radius(scaled(EntryResponseWidget::photoRadius, scale)) {
        setFixedSize(scaled(EntryResponseWidget::photoSize, scale),
                     scaled(EntryResponseWidget::photoSize, scale));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(uikit::withAlpha(uikit::themeColors().primary, 0.1));
        p.drawRoundedRect(rect(), _radius, _radius);
    }

private:
    int _radius;
};

} // namespace

QColor EntryResponseWidget::colorOf(ValidationResponse response) {
    const auto &pal = uikit::themeColors();
    switch (response) {
    case ValidationResponse::valid:
        return pal.success;
    case ValidationResponse::warnings:
        return pal.warning;
    case ValidationResponse::notValid:
        break;
    }
    return pal.destructive;
}

QString EntryResponseWidget::dateText(const velmaro::DateTime &date) {
    return QLocale(QLocale::Italian, QLocale::Italy)
        .toString(date.toLocal().date(), QStringLiteral("d MMM yyyy"));
}

EntryResponseWidget::EntryResponseWidget(const velmaro::User &user,
                                         const velmaro::Subscription &subscription,
                                         velmaro::ValidationResult result, UserImage::Fetch fetch,
                                         qreal scale, QWidget *parent)
    : QWidget(parent), _scale(scale) {
    const int space = scaled(gap, scale);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(scaled(32, scale), scaled(edgeWidth + 24, scale), scaled(32, scale),
                            scaled(24, scale));
    col->setSpacing(space);
    col->addStretch(1);

    _image = new UserImage(user, std::move(fetch));
    col->addWidget(new PhotoBox(_image, scale), 0, Qt::AlignHCenter);

    _name = new uikit::Text(QString(), uikit::TextStyle::h1);
    _name->setPixelSize(scaledFont(uikit::TextStyle::h1, scale).pixelSize());
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    col->addWidget(_name);

    _reason = new uikit::Text(QString(), uikit::TextStyle::h3);
    _reason->setPixelSize(scaledFont(uikit::TextStyle::h3, scale).pixelSize());
    _reason->setAlignment(Qt::AlignCenter);
    _pill = new Surface(QColor(), -1);
    auto *pillLayout = new QHBoxLayout(_pill);
    pillLayout->setContentsMargins(scaled(14, scale), scaled(6, scale), scaled(14, scale),
                                   scaled(6, scale));
    pillLayout->addWidget(_reason);
    col->addWidget(_pill, 0, Qt::AlignHCenter);
    col->addSpacing(space);

    const auto card = [this, scale](const QString &label) {
        auto *c = new EntryResponseCard(label, QString(), std::nullopt, std::nullopt, scale);
        _cards << c;
        return c;
    };
    auto *subscriptionRow = new QHBoxLayout;
    subscriptionRow->setSpacing(space);
    subscriptionRow->addWidget(card(QStringLiteral("Scadenza abbonamento")), 3);
    subscriptionRow->addWidget(card(QStringLiteral("Accessi residui")), 2);
    col->addLayout(subscriptionRow);

    auto *papersRow = new QHBoxLayout;
    papersRow->setSpacing(space);
    papersRow->addWidget(card(QStringLiteral("Scadenza certificato medico")), 1);
    papersRow->addWidget(card(QStringLiteral("Scadenza iscrizione")), 1);
    papersRow->addWidget(card(QStringLiteral("Scadenza affiliazione")), 1);
    col->addLayout(papersRow);

    col->addWidget(card(QStringLiteral("Nota pubblica")));
    col->addStretch(1);
    _fill(user, subscription, std::move(result));
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void EntryResponseWidget::setEntry(const velmaro::User &user,
                                   const velmaro::Subscription &subscription,
                                   velmaro::ValidationResult result, UserImage::Fetch fetch) {
    _image->setUser(user, std::move(fetch));
    _fill(user, subscription, std::move(result));
    update();
}

void EntryResponseWidget::_fill(const velmaro::User &user,
                                const velmaro::Subscription &subscription,
                                velmaro::ValidationResult result) {
    _result = std::move(result);
    _name->setText(user.name.value_or(QStringLiteral("-")));

    // Amber or red says why, so that the member at the door knows what to fix.
    QStringList reasons;
    for (const auto w : _result.warnings)
        reasons << velmaro::label(w);
    _reason->setText(reasons.join(QStringLiteral(" · ")));
    _reason->setColor(_result.response == ValidationResponse::notValid ? QColor(Qt::white)
                                                                       : QColor(0x1c1917));
    // The reason of an amber or red result, on the result's colour.
    _pill->setColor(resultColor());
    _pill->setVisible(_result.response != ValidationResponse::valid && !reasons.isEmpty());

    _fillCard(0, dateText(subscription.expiration), W::abbonamentoScaduto,
              W::abbonamentoInScadenza);
    _fillCard(1,
              subscription.accessesAvaiable ? QString::number(*subscription.accessesAvaiable)
                                            : QStringLiteral("-"),
              W::accessiDisponibiliEsauriti, std::nullopt);
    _fillCard(2, dateOrDash(user.medicalCertificateExpiration), W::certificatoMedicoScaduto,
              W::certificatoMedicoInScadenza);
    _fillCard(3, dateOrDash(user.subscriptionExpiration), W::iscrizioneScaduta,
              W::iscrizioneInScadenza);
    _fillCard(4, dateOrDash(user.affiliationExpiration), W::affiliazioneScaduta,
              W::affiliazioneInScadenza);
    _cards[5]->setValue(user.publicNote.value_or(QString()));
}

void EntryResponseWidget::_fillCard(int index, const QString &value, W red,
                                    std::optional<W> amber) {
    const auto has = [this](W w) {
        return std::find(_result.warnings.begin(), _result.warnings.end(), w) !=
               _result.warnings.end();
    };
    EntryResponseCard *c = _cards[index];
    if (has(red))
        c->setValue(value, QColor(Qt::white), colorOf(ValidationResponse::notValid));
    else if (amber && has(*amber))
        c->setValue(value, std::nullopt,
                    uikit::withAlpha(colorOf(ValidationResponse::warnings), 0.6));
    else
        c->setValue(value);
}

QColor EntryResponseWidget::resultColor() const { return colorOf(_result.response); }

QString EntryResponseWidget::shownName() const { return _name->text(); }

void EntryResponseWidget::paintEvent(QPaintEvent *) {
    // The top edge in the result's colour, inside the dialog's rounded corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = uikit::radius();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), r, r);
    p.setClipPath(card);
    p.fillRect(QRect(0, 0, width(), scaled(edgeWidth, _scale)), resultColor());
}

} // namespace sorvik
