#pragma once

#include "velmaro_core/models/user.h"

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace velmaro {

// Opens the member sheet (the opening the shell set) from the bottom of the
// window of `context`: for this member (the very object of the members list,
// edited in place), or for a new member when none is given. Resolves when the
// sheet closes: true when a sheet was shown, false when none could be opened.
QCoro::Task<bool> openUserSheet(QWidget *context, std::shared_ptr<User> member);

} // namespace velmaro
