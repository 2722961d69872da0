#pragma once

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/local/local_stream.h"
#include "velmaro_core/repositories/record_io.h"

#include <memory>

namespace velmaro::records {

// A stream of the local backend whose messages are bare arrays of T, at the
// address ApiService holds now. An address that cannot be built becomes the
// stream's one error.
template <typename T> std::unique_ptr<ListStream<T>> openListStream(const QString &pathAndQuery) {
    QUrl url;
    std::exception_ptr failure;
    try {
        url = ApiService::instance().webSocketUrl(pathAndQuery);
    } catch (...) {
        failure = std::current_exception();
    }
    return std::make_unique<ListStream<T>>(
        std::move(url), [](const QString &text) { return listFromText<T>(text.toUtf8()); },
        failure);
}

} // namespace velmaro::records
