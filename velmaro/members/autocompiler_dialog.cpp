#include "velmaro/members/autocompiler_dialog.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/looping_animation.h"
#include "ui_kit/layout/laid_over.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro_core/services/fiscal_code.h"
#include "velmaro_core/util/errors.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace velmaro {

namespace {

constexpr int kRippleMs = 3000;

// Focused and typed into, never drawn. Not an opacity effect: the dialog's
// panel fades under one of its own, and Qt cannot paint one inside another.
class UnseenInput : public QLineEdit {
protected:
    void paintEvent(QPaintEvent *) override {}
};
constexpr int kBadge = 64;
constexpr int kArea = 150;

// A round badge with a card in it, and rings that grow from it and fade.
class CardRipple : public QWidget {
public:
    CardRipple() {
        setFixedSize(kArea, kArea);
        _anim = uikit::loop(this, kRippleMs);
    }

protected:
    void showEvent(QShowEvent *) override { uikit::runWhileShown(_anim, true); }
    void hideEvent(QHideEvent *) override { _anim->stop(); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const uikit::Palette &pal = uikit::themeColors();
        const QPointF c = QRectF(rect()).center();
        const qreal t = uikit::phase(_anim, 0.35);
        // Three rings a third of a cycle apart.
        for (int i = 0; i < 3; ++i) {
            const qreal k = std::fmod(t + i / 3.0, 1.0);
            const qreal r = kBadge / 2.0 + k * (kArea - kBadge) / 2.0;
            p.setPen(Qt::NoPen);
            p.setBrush(uikit::withAlpha(pal.primary, 0.22 * (1 - k)));
            p.drawEllipse(c, r, r);
        }
        p.setBrush(pal.primary);
        p.drawEllipse(c, kBadge / 2.0, kBadge / 2.0);
        const int icon = 30;
        p.drawPixmap(QPointF(c.x() - icon / 2.0, c.y() - icon / 2.0),
                     uikit::iconPixmap(QStringLiteral("id-card"), pal.primaryForeground, icon,
                                       devicePixelRatioF()));
    }

private:
    QVariantAnimation *_anim;
};

} // namespace

AutocompilerDialog::AutocompilerDialog(QWidget *context) : uikit::Dialog(context) {
    setObjectName(QStringLiteral("autocompiler"));
    setDismissible(false);
    setCloseButtonVisible(false);
    setWidth(440);

    // The reader types into an input that the waiting view covers.
    auto *stage = new QWidget;
    auto *grid = new QGridLayout(stage);
    grid->setContentsMargins(0, 0, 0, 0);
    _input = new UnseenInput;
    _input->setObjectName(QStringLiteral("cardInput"));
    _input->setAccessibleName(QStringLiteral("Lettura tessera"));
    grid->addWidget(_input, 0, 0, Qt::AlignCenter);

    auto *waiting = new QWidget;
    waiting->setAttribute(Qt::WA_TransparentForMouseEvents);
    uikit::setLaidOver(waiting);
    auto *column = new QVBoxLayout(waiting);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->addWidget(new CardRipple, 0, Qt::AlignHCenter);
    auto *title = new uikit::Text(QStringLiteral("In attesa della tessera "), uikit::TextStyle::h3);
    title->setAlignment(Qt::AlignCenter);
    auto *line =
        new uikit::Text(QStringLiteral("Inserisci la tessera per una compilazione automatica dei "
                                       "dati"),
                        uikit::TextStyle::body, uikit::Role::mutedForeground);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(line);
    grid->addWidget(waiting, 0, 0);
    body()->addSpacing(4);
    body()->addWidget(stage);

    _close = addResultAction(QStringLiteral("Chiudi"), uikit::Button::Variant::outline, {});
    _close->setFocusPolicy(Qt::NoFocus);

    connect(_input, &QLineEdit::returnPressed, this, &AutocompilerDialog::_submit);
    _input->installEventFilter(this);
    connect(this, &uikit::Overlay::opened, this,
            [this] { _input->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<Person>> AutocompilerDialog::read(QWidget *context) {
    auto *dialog = new AutocompilerDialog(context);
    const QVariant result = co_await dialog->openAndWait();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.value<Person>();
}

bool AutocompilerDialog::eventFilter(QObject *watched, QEvent *event) {
    // Every keystroke of the reader must land in the input: it takes the
    // focus back whenever it loses it while the dialog is open.
    if (watched == _input && event->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] {
            if (isOpen()) _input->setFocus(Qt::OtherFocusReason);
        });
    return uikit::Dialog::eventFilter(watched, event);
}

void AutocompilerDialog::_submit() {
    const QString line = _input->text();
    _input->clear();
    try {
        const Person person = FiscalCode::decodeFromCard(line);
        done(QVariant::fromValue(person));
    } catch (const std::exception &e) {
        // Not a card's line: keep waiting for the next one.
        qWarning() << "card line not read:" << errorText(e);
    }
}

} // namespace velmaro
