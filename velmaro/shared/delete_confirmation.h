#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace velmaro {

// "Conferma eliminazione" with the text and one destructive button "Elimina",
// which runs the deletion while the dialog waits. Done: the dialog closes and
// the answer is true. Failed: the error toast, and the dialog stays for a
// retry or a close, so a failure never looks done. Closed without a deletion:
// false.
QCoro::Task<bool> confirmDeletion(QWidget *context, const QString &text,
                                  std::function<QCoro::Task<void>()> remove);

} // namespace velmaro
