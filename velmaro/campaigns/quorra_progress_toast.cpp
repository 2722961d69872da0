#include "velmaro/campaigns/quorra_progress_toast.h"

#include "ui_kit/controls/text.h"
#include "velmaro/frame/app_progress_indicator.h"

#include <QVBoxLayout>

namespace velmaro {

QuorraProgressToast::QuorraProgressToast(std::unique_ptr<QuorraEventStream> watch, int phoneCount,
                                         QWidget *parent)
    : QWidget(parent), _watch(std::move(watch)), _phoneCount(phoneCount) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _lines = new QWidget;
    auto *lines = new QVBoxLayout(_lines);
    lines->setContentsMargins(0, 0, 0, 10);
    lines->setSpacing(2);
    _state = new uikit::Text({}, uikit::TextStyle::body);
    _state->setWeight(QFont::Medium);
    _state->setObjectName(QStringLiteral("quorraState"));
    _count = new uikit::Text({}, uikit::TextStyle::small, uikit::Role::mutedForeground);
    _count->setObjectName(QStringLiteral("quorraCount"));
    lines->addWidget(_state);
    lines->addWidget(_count);
    col->addWidget(_lines);
    _bar = new AppProgressIndicator;
    col->addWidget(_bar, 0, Qt::AlignLeft);
    present(std::nullopt);
    if (_watch)
        connect(_watch.get(), &QuorraEventStream::event, this,
                [this](const QuorraApiEvent &event) { present(event); });
}

QuorraProgressToast::~QuorraProgressToast() = default;

void QuorraProgressToast::present(const std::optional<QuorraApiEvent> &event) {
    const bool booting = !event || event->status == QuorraApiStatus::booting;
    _lines->setVisible(!booting);
    if (booting) return;
    QString state = QStringLiteral("Sconosciuto");
    if (event->status == QuorraApiStatus::sending) state = QStringLiteral("Invio in corso");
    if (event->status == QuorraApiStatus::finished) state = QStringLiteral("Finito");
    _state->setText(state);
    _count->setText(QStringLiteral("%1 di %2").arg(event->counter.value_or(0)).arg(_phoneCount));
}

QString QuorraProgressToast::stateText() const {
    return _lines->isVisibleTo(this) ? _state->text() : QString();
}

QString QuorraProgressToast::countText() const {
    return _lines->isVisibleTo(this) ? _count->text() : QString();
}

} // namespace velmaro
