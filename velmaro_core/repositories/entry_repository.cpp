#include "velmaro_core/repositories/entry_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/record_io.h"

namespace velmaro {

QCoro::Task<QList<Entry>> EntryRepository::list(ListArgs args) {
    const QString path = QStringLiteral("/entries?startDate=") +
                         ApiService::queryValue(args.startDate) + QStringLiteral("&endDate=") +
                         ApiService::queryValue(args.endDate) + QStringLiteral("&userId=") +
                         ApiService::queryValue(args.userId) + QStringLiteral("&limit=null");
    co_return records::listFromAnswer<Entry>(co_await ApiService::instance().getRaw(path));
}

} // namespace velmaro
