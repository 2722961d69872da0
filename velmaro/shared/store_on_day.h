#pragma once

#include "velmaro/frame/ui_utils.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace velmaro {

// Stores a copy of a weekly record (a course's shift, a backup time) on
// another weekday through `store`, its repository's update. The caller's
// record stays where it was: the board shows where the record really is once
// it reloads, stored or not. A failure is shown as the error toast.
template <class Record, class Store>
QCoro::Task<void> storeOnDay(Record record, int dayOfWeek, Store store) {
    record.dayOfWeek = dayOfWeek;
    try {
        co_await store(std::move(record));
    } catch (...) {
        UiUtils::showDestructiveToast(std::current_exception());
    }
}

} // namespace velmaro
