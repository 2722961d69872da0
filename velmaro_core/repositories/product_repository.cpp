#include "velmaro_core/repositories/product_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/record_io.h"

namespace velmaro {

QCoro::Task<QList<Product>> ProductRepository::list() {
    co_return records::listFromAnswer<Product>(
        co_await ApiService::instance().getRaw(QStringLiteral("/products")));
}

QCoro::Task<QList<Product>> ProductRepository::insert(QList<Product> products) {
    co_return records::listFrom<Product>(co_await ApiService::instance().post(
        QStringLiteral("/products"), records::arrayOf(products)));
}

QCoro::Task<Product> ProductRepository::update(Product product) {
    co_await ApiService::instance().put(QStringLiteral("/products/"), product.toJson());
    co_return product;
}

QCoro::Task<void> ProductRepository::remove(int id) {
    co_await ApiService::instance().del(QStringLiteral("/products/%1").arg(id));
}

} // namespace velmaro
