#include "sorvik/entry_response_widget.h"

#include "sorvik/entry_response_card.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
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
    explicit PhotoBox(QWidget *content) {
        setFixedSize(EntryResponseWidget::photoSize, EntryResponseWidget::photoSize);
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
        p.drawRoundedRect(rect(), EntryResponseWidget::photoRadius,
                          EntryResponseWidget::photoRadius);
    }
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
                                         QWidget *parent)
    : QWidget(parent), _result(std::move(result)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(32, edgeWidth + 24, 32, 24);
    col->setSpacing(gap);
    col->addStretch(1);

    _image = new UserImage(user, std::move(fetch));
    col->addWidget(new PhotoBox(_image), 0, Qt::AlignHCenter);

    _name = new uikit::Text(user.name.value_or(QStringLiteral("-")), uikit::TextStyle::h1);
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    col->addWidget(_name);
    col->addSpacing(gap);

    auto *subscriptionRow = new QHBoxLayout;
    subscriptionRow->setSpacing(gap);
    subscriptionRow->addWidget(card(QStringLiteral("Scadenza abbonamento"),
                                    dateText(subscription.expiration), W::abbonamentoScaduto,
                                    W::abbonamentoInScadenza),
                               3);
    subscriptionRow->addWidget(card(QStringLiteral("Accessi residui"),
                                    subscription.accessesAvaiable
                                        ? QString::number(*subscription.accessesAvaiable)
                                        : QStringLiteral("-"),
                                    W::accessiDisponibiliEsauriti, std::nullopt),
                               2);
    col->addLayout(subscriptionRow);

    auto *papersRow = new QHBoxLayout;
    papersRow->setSpacing(gap);
    papersRow->addWidget(card(QStringLiteral("Scadenza certificato medico"),
                              dateOrDash(user.medicalCertificateExpiration),
                              W::certificatoMedicoScaduto, W::certificatoMedicoInScadenza),
                         1);
    papersRow->addWidget(card(QStringLiteral("Scadenza iscrizione"),
                              dateOrDash(user.subscriptionExpiration), W::iscrizioneScaduta,
                              W::iscrizioneInScadenza),
                         1);
    papersRow->addWidget(card(QStringLiteral("Scadenza affiliazione"),
                              dateOrDash(user.affiliationExpiration), W::affiliazioneScaduta,
                              W::affiliazioneInScadenza),
                         1);
    col->addLayout(papersRow);

    auto *note =
        new EntryResponseCard(QStringLiteral("Nota pubblica"), user.publicNote.value_or(QString()));
    _cards << note;
    col->addWidget(note);
    col->addStretch(1);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

EntryResponseCard *EntryResponseWidget::card(const QString &label, const QString &value, W red,
                                             std::optional<W> amber) {
    const auto has = [this](W w) {
        return std::find(_result.warnings.begin(), _result.warnings.end(), w) !=
               _result.warnings.end();
    };
    EntryResponseCard *c;
    if (has(red))
        c = new EntryResponseCard(label, value, QColor(Qt::white),
                                  colorOf(ValidationResponse::notValid));
    else if (amber && has(*amber))
        c = new EntryResponseCard(label, value, std::nullopt,
                                  uikit::withAlpha(colorOf(ValidationResponse::warnings), 0.6));
    else
        c = new EntryResponseCard(label, value);
    _cards << c;
    return c;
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
    p.fillRect(QRect(0, 0, width(), edgeWidth), resultColor());
}

} // namespace sorvik
