#include "velmaro_core/models/sale.h"

#include "velmaro_core/models/record_hash.h"
#include "velmaro_core/util/json_records.h"

namespace velmaro {

namespace {

// The very same list: one shared buffer (or both empty), not equal contents.
template <typename T> bool sameList(const QList<T> &a, const QList<T> &b) {
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

template <typename T> const void *listIdentity(const QList<T> &list) {
    return list.isEmpty() ? nullptr : list.constData();
}

} // namespace

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Sale read(const J &j) {
    return Sale{
        .id = json::optional<int>(j, "id"),
        .date = json::required<DateTime>(j, "date"),
        .userId = json::required<int>(j, "userId"),
        .products = json::recordList<Product, QList<Product>>(j, "products"),
        .planId = json::optional<int>(j, "planId"),
        .total = json::requiredDecimal(j, "total"),
        // A method name this program does not know is taken as cash.
        .paymentMethod = enumFromName<PaymentMethod>(json::required<QString>(j, "paymentMethod"))
                             .value_or(PaymentMethod::cash),
        .completed = json::required<int>(j, "completed"),
        .note = json::optional<QString>(j, "note"),
        .installments =
            json::recordList<SaleInstallment, QList<SaleInstallment>>(j, "installments"),
        .installmentsEnabled = json::optional<int>(j, "installmentsEnabled").value_or(0),
    };
}
} // namespace

Sale Sale::fromJson(const Json &j) { return read(j); }
Sale Sale::fromJson(const json::View &j) { return read(j); }

Json Sale::toJson() const {
    Json j = Json::object();
    if (id) j["id"] = *id;
    j["date"] = json::value(date);
    j["completed"] = completed;
    j["userId"] = userId;
    j["note"] = json::value(note);
    j["products"] = json::recordListValue(products);
    j["planId"] = json::value(planId);
    j["total"] = total;
    j["paymentMethod"] = json::value(paymentMethod);
    j["installments"] = json::recordListValue(installments);
    j["installmentsEnabled"] = installmentsEnabled;
    return j;
}

QString Sale::toString() const { return json::textForm(toJson()); }

bool Sale::operator==(const Sale &o) const {
    return id == o.id && date == o.date && userId == o.userId && planId == o.planId &&
           total == o.total && paymentMethod == o.paymentMethod &&
           installmentsEnabled == o.installmentsEnabled && sameList(products, o.products) &&
           sameList(installments, o.installments);
}

size_t Sale::hash() const {
    return hashing::combine(id, date, userId, planId, total, paymentMethod, installmentsEnabled,
                            listIdentity(products), listIdentity(installments));
}

} // namespace velmaro
