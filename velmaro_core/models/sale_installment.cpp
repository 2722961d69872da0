#include "velmaro_core/models/sale_installment.h"

#include "velmaro_core/models/record_hash.h"
#include "velmaro_core/util/json_records.h"

#include <cmath>

namespace velmaro {

namespace {

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// year/month/day with month and day allowed past their ends, carried over.
QDate carriedDate(int year, int month, int day) {
    const int months = year * 12 + (month - 1);
    const QDate first(int(floorDiv(months, 12)), int(months - floorDiv(months, 12) * 12) + 1, 1);
    return first.addDays(day - 1);
}

} // namespace

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> SaleInstallment read(const J &j) {
    return SaleInstallment{
        .id = json::optional<int>(j, "id"),
        .total = json::requiredDecimal(j, "total"),
        .expiration = json::required<DateTime>(j, "expiration"),
        .note = json::optional<QString>(j, "note"),
        .completed = json::required<int>(j, "completed"),
    };
}
} // namespace

SaleInstallment SaleInstallment::fromJson(const Json &j) { return read(j); }
SaleInstallment SaleInstallment::fromJson(const json::View &j) { return read(j); }

Json SaleInstallment::toJson() const {
    Json j = Json::object();
    if (id) j["id"] = *id;
    j["total"] = total;
    j["expiration"] = json::value(expiration);
    j["note"] = json::value(note);
    j["completed"] = completed;
    return j;
}

QString SaleInstallment::toString() const { return json::textForm(toJson()); }

QList<SaleInstallment> SaleInstallment::generateSplit(int count, const DateTime &start,
                                                      double total) {
    QList<SaleInstallment> out;
    if (count < 1) return out;
    const qint64 cents = std::llround(total * 100);
    const qint64 part = floorDiv(cents, count);
    const qint64 last = cents - part * (count - 1);
    const QDate from = start.date();
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 amount = i == count - 1 ? last : part;
        SaleInstallment item;
        item.total = double(amount) / 100;
        item.expiration =
            DateTime::fromDate(carriedDate(from.year(), from.month() + i + 1, from.day()));
        out.push_back(item);
    }
    return out;
}

int SaleInstallment::computeStatus(const QList<SaleInstallment> &installments) {
    qsizetype paid = 0;
    for (const auto &i : installments)
        paid += i.completed == 1;
    if (paid == 0) return 0;
    return paid == installments.size() ? 1 : 2;
}

size_t SaleInstallment::hash() const {
    return hashing::combine(id, total, expiration, note, completed);
}

} // namespace velmaro
