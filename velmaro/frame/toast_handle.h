#pragma once

#include <QtGlobal>

namespace velmaro {

// A toast that its caller hides when its work ends. Hiding it leaves alone a
// toast that has replaced it meanwhile.
class ToastHandle {
public:
    ToastHandle() = default;
    explicit ToastHandle(quint64 id) : _id(id) {}
    quint64 id() const { return _id; }
    void hide() const;

private:
    quint64 _id = 0;
};

} // namespace velmaro
