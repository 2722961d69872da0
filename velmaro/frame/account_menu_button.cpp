#include "velmaro/frame/account_menu_button.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/menu_item.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/overlays/popover.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/app_colors.h"
#include "velmaro/frame/gym_dialog.h"
#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/services/gym_profile_provider.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>
#include <QUrl>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kSquare = 50, kMenuWidth = 300;

// The gym's initial on a soft square of the program's colour.
class InitialSquare : public QWidget, public uikit::PaintsTexts {
public:
    explicit InitialSquare(const AccountMenuButton *owner) : _owner(owner) {
        setFixedSize(kSquare, kSquare);
    }
    QList<uikit::PaintedText> paintedTexts() const override {
        QFont f(uikit::Theme::instance().data().fontFamily);
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        return {{_owner->initial(), uikit::lineIn(rect(), f), f, AppColors::primary(),
                 Qt::AlignCenter}};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = uikit::Theme::instance().isDark();
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? uikit::themeColors().primary
                        : uikit::withAlpha(AppColors::primary(), 0.12));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        for (const uikit::PaintedText &t : paintedTexts())
            uikit::drawPainted(p, t);
    }

private:
    const AccountMenuButton *_owner;
};

std::optional<Gym> signedInGym() {
    if (!HostedBackendClient::isInitialized()) return std::nullopt;
    return GymProfileProvider::instance().gym();
}
} // namespace

AccountMenuButton::AccountMenuButton(std::function<void()> onSettings, QWidget *parent)
    : AccountMenuButton(signedInGym(), std::move(onSettings), parent) {
    if (!HostedBackendClient::isInitialized()) return;
    GymProfileProvider &profiles = GymProfileProvider::instance();
    connect(&profiles, &GymProfileProvider::changed, this,
            [this, &profiles] { setGym(profiles.gym()); });
}

AccountMenuButton::AccountMenuButton(std::optional<Gym> gym, std::function<void()> onSettings,
                                     QWidget *parent)
    : QWidget(parent), _onSettings(std::move(onSettings)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 8, 6);
    row->setSpacing(10);
    _square = new InitialSquare(this);
    _name = new uikit::Text({}, uikit::TextStyle::body);
    _name->setWeight(QFont::Medium);
    _name->setElided(true);
    auto *chevron =
        new uikit::Icon(QStringLiteral("chevrons-up-down"), 14, uikit::Role::mutedForeground);
    row->addWidget(_square);
    row->addWidget(_name, 1);
    row->addWidget(chevron);

    _menu = new uikit::Popover(this);
    _menu->setPlacement(uikit::Popover::Placement::right, uikit::Popover::Align::end);
    _menu->setGap(12);
    _menu->setPadding(6);
    _menu->setCloseOnOutsideClick(false);
    _menu->body()->setSpacing(0);
    auto add = [this](const QString &label, const QString &icon, std::function<void()> action) {
        auto *entry = new uikit::MenuItem(label, icon);
        entry->setMinimumWidth(kMenuWidth - 12);
        connect(entry, &QAbstractButton::clicked, this, [this, action] { _choose(action); });
        _menu->body()->addWidget(entry);
    };
    add(QStringLiteral("Impostazioni"), QStringLiteral("settings"), [this] {
        if (_onSettings) _onSettings();
    });
    add(QStringLiteral("Segnala un bug"), QStringLiteral("bug"), [this] { _openSupportPage(); });
    auto *divider = new QWidget;
    divider->setFixedHeight(8);
    auto *dividerLine = new QVBoxLayout(divider);
    dividerLine->setContentsMargins(0, 0, 0, 0);
    dividerLine->addWidget(new uikit::Separator, 0, Qt::AlignVCenter);
    _menu->body()->addWidget(divider);
    add(QStringLiteral("La mia palestra"), QStringLiteral("building-2"),
        [this] { _openGymDialog(); });
    connect(_menu, &uikit::Popover::opened, this, qOverload<>(&QWidget::update));
    connect(_menu, &uikit::Popover::closed, this, qOverload<>(&QWidget::update));

    setGym(std::move(gym));
}

void AccountMenuButton::setGym(std::optional<Gym> gym) {
    _gym = std::move(gym);
    _name->setText(name());
    // The whole name when the column cuts it.
    setToolTip(_gym ? _gym->name : QString());
    _square->update();
    uikit::paintedTextsChanged(_square);
}

QString AccountMenuButton::initial() const {
    if (!_gym || _gym->name.isEmpty()) return QStringLiteral("U");
    return _gym->name.left(1);
}

QString AccountMenuButton::name() const { return _gym ? _gym->name : QStringLiteral("-"); }

bool AccountMenuButton::isOpen() const { return _menu->isOpen(); }

void AccountMenuButton::toggle() { _menu->toggle(); }

QAbstractButton *AccountMenuButton::item(const QString &label) const {
    for (auto *b : _menu->findChildren<QAbstractButton *>())
        if (b->text() == label) return b;
    return nullptr;
}

void AccountMenuButton::_choose(const std::function<void()> &action) {
    _menu->close();
    action();
}

void AccountMenuButton::_openSupportPage() {
    const QUrl page(InstallationSettings::current().supportUrl);
    if (page.isEmpty() || !QDesktopServices::openUrl(page))
        qWarning() << "account menu: the support page could not be opened";
}

void AccountMenuButton::_openGymDialog() {
    auto *dialog = new GymDialog(window(), _gym);
    dialog->open();
}

void AccountMenuButton::paintEvent(QPaintEvent *) {
    if (!isOpen()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(uikit::withAlpha(uikit::themeColors().primary, 0.05));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

void AccountMenuButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

} // namespace velmaro
