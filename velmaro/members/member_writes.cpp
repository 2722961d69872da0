#include "velmaro/members/member_writes.h"

#include <QCoro/QCoroSignal>

namespace velmaro {

QCoro::Task<std::shared_ptr<MemberWrites::Turn>> MemberWrites::take(QPointer<MemberWrites> writes) {
    while (writes && writes->_busy)
        co_await qCoro(writes.data(), &MemberWrites::released);
    if (!writes) co_return std::make_shared<Turn>(nullptr);
    writes->_busy = true;
    co_return std::make_shared<Turn>(writes.data());
}

void MemberWrites::_release() {
    _busy = false;
    emit released();
}

} // namespace velmaro
