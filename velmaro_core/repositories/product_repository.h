#pragma once

#include "velmaro_core/models/product.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace velmaro {

// The product catalogue on the local backend.
class ProductRepository {
public:
    static QCoro::Task<QList<Product>> list();
    // Always a list, also for one product.
    static QCoro::Task<QList<Product>> insert(QList<Product> products);
    // PUT /products/ (the id travels in the body); gives back the given product.
    static QCoro::Task<Product> update(Product product);
    static QCoro::Task<void> remove(int id);
};

} // namespace velmaro
