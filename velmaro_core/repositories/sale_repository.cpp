#include "velmaro_core/repositories/sale_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/record_io.h"

namespace velmaro {

QCoro::Task<QList<Sale>> SaleRepository::list(ListArgs args) {
    const QString path = QStringLiteral("/sales?q=") + ApiService::queryValue(args.q) +
                         QStringLiteral("&completed=") + ApiService::queryValue(args.completed) +
                         QStringLiteral("&startDate=") + ApiService::queryValue(args.startDate) +
                         QStringLiteral("&endDate=") + ApiService::queryValue(args.endDate) +
                         QStringLiteral("&userId=") + ApiService::queryValue(args.userId);
    co_return records::listFromAnswer<Sale>(co_await ApiService::instance().getRaw(path));
}

QCoro::Task<Sale> SaleRepository::insert(Sale sale) {
    co_return Sale::fromJson(
        co_await ApiService::instance().post(QStringLiteral("/sales"), sale.toJson()));
}

QCoro::Task<Sale> SaleRepository::update(Sale sale) {
    co_return Sale::fromJson(co_await ApiService::instance().put(
        QStringLiteral("/sales/") + ApiService::queryValue(sale.id), sale.toJson()));
}

QCoro::Task<void> SaleRepository::remove(int id) {
    co_await ApiService::instance().del(QStringLiteral("/sales/%1").arg(id));
}

} // namespace velmaro
