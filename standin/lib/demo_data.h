#pragma once

#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/json.h"

namespace standin {

struct DemoDataOptions {
    int members = 200;
    quint32 seed = 20240501;
    // Expiry dates, creation dates and entries are spread around this day.
    velmaro::DateTime today = velmaro::DateTime::now();
    // Courses, plans, products, subscriptions, sales, entries and the backup
    // schedule besides the members; off for the benchmarks' bare member lists.
    bool activity = true;
};

// Seed data for the local backend and backup stand-ins, in their seed form
// ("users", "subscriptions", "entries", "courses", "plans", "products",
// "sales", "backupSchedule"): members with Italian names and well-formed tax
// codes, courses with weekly shifts and price plans, products, sales with
// instalments and the entries of the last weeks. The same options give the
// same data.
velmaro::Json makeDemoData(const DemoDataOptions &options = {});

// The tax code of a person born in the municipality with that cadastral code.
QString demoTaxCode(const QString &name, const QString &surname, QDate birthday, bool female,
                    const QString &placeCode);

} // namespace standin
