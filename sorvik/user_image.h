#pragma once

#include "velmaro_core/models/user.h"

#include <QByteArray>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace uikit {
class CrossFade;
}

namespace sorvik {

// The member's photo in the result dialog: a person icon without a photo or
// when it cannot be fetched, a thin bar while it is fetched.
class UserImage : public QWidget {
    Q_OBJECT
public:
    enum class State { none, loading, loaded, failed };
    // The photo's bytes by its stored path; the local backend's files unless
    // a test hands in its own.
    using Fetch = std::function<QCoro::Task<QByteArray>(QString path)>;

    explicit UserImage(const velmaro::User &user, Fetch fetch = {}, QWidget *parent = nullptr);

    // Another member's photo, in place of the one shown.
    void setUser(const velmaro::User &user, Fetch fetch = {});

    State state() const { return _state; }

    static constexpr int placeholderSize = 50, progressWidth = 150, fadeMs = 300;

signals:
    void stateChanged(State state);

private:
    QCoro::Task<void> _load(QString path, quint64 load);
    void _show(State state, const QImage &image = {});

    Fetch _fetch;
    State _state = State::none;
    quint64 _loads = 0;
    uikit::CrossFade *_fade;
};

} // namespace sorvik
