#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>

namespace velmaro {

// The writes of one member from its sheet, one at a time: "Salva", an upload
// or a deletion started while another is on its way waits for it, so two
// writes of the same member never cross on the backend.
class MemberWrites : public QObject {
    Q_OBJECT
public:
    // Held while a write runs; the next one starts when it goes.
    class Turn {
    public:
        explicit Turn(MemberWrites *writes) : _writes(writes) {}
        ~Turn() {
            if (_writes) _writes->_release();
        }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        QPointer<MemberWrites> _writes;
    };

    using QObject::QObject;

    bool isBusy() const { return _busy; }
    // Resolves with the turn once no other write runs. Without writes (a tab
    // shown on its own) it resolves at once with an empty turn.
    static QCoro::Task<std::shared_ptr<Turn>> take(QPointer<MemberWrites> writes);

signals:
    void released();

private:
    void _release();

    bool _busy = false;
};

} // namespace velmaro
