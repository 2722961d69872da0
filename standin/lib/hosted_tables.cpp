#include "standin/lib/hosted_tables.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace standin {

HostedFailure tableFailure(int status, const QString &code, const QString &message,
                           const QString &details) {
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["details"] = details.isEmpty() ? Json(nullptr) : Json(details.toStdString());
    body["hint"] = nullptr;
    body["message"] = message.toStdString();
    return HostedFailure(status, body);
}

QString cellText(const Json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

namespace {

// Splits on commas outside parentheses and double quotes.
QStringList splitTopLevel(const QString &text) {
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && quoted && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('(')) ++depth;
        if (!quoted && c == QLatin1Char(')')) --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty() || !parts.isEmpty()) parts << current;
    return parts;
}

QString unquote(const QString &item) {
    if (item.size() < 2 || !item.startsWith(QLatin1Char('"')) || !item.endsWith(QLatin1Char('"')))
        return item;
    QString out;
    const QString inner = item.mid(1, item.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
        out += inner[i];
    }
    return out;
}

QRegularExpression likePattern(const QString &pattern) {
    QString rx = QStringLiteral("^");
    bool escaped = false; // a backslash makes the next character itself
    for (const QChar c : pattern) {
        if (std::exchange(escaped, false))
            rx += QRegularExpression::escape(QString(c));
        else if (c == QLatin1Char('\\'))
            escaped = true;
        else if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QLatin1Char('$');
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
}

int compareCells(const Json &a, const Json &b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(cellText(a), cellText(b));
}

QString singular(const QString &table) {
    return table.endsWith(QLatin1Char('s')) ? table.left(table.size() - 1) : table;
}

} // namespace

bool HostedFilter::matches(const Json &row) const {
    const auto it = row.find(column.toStdString());
    if (it == row.end() || it->is_null()) return false; // SQL: null matches no comparison
    const QString cell = cellText(*it);
    if (op == QLatin1String("eq")) return cell == operand;
    if (op == QLatin1String("ilike")) return likePattern(operand).match(cell).hasMatch();
    if (op == QLatin1String("in")) {
        QString list = operand;
        if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')')))
            list = list.mid(1, list.size() - 2);
        for (const QString &item : splitTopLevel(list))
            if (unquote(item) == cell) return true;
        return false;
    }
    return false;
}

HostedFilter HostedFilter::parseRealtime(const QString &text) {
    if (text.isEmpty()) return {};
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const qsizetype dot = text.indexOf(QLatin1Char('.'), eq + 1);
    if (eq < 0 || dot < 0) return {};
    return {text.left(eq), text.mid(eq + 1, dot - eq - 1), text.mid(dot + 1)};
}

HostedTableRequest HostedTableRequest::fromQuery(const QList<QPair<QString, QString>> &pairs) {
    HostedTableRequest r;
    for (const auto &[key, value] : pairs) {
        if (key == QLatin1String("select")) {
            r.select = value;
        } else if (key == QLatin1String("order")) {
            r.order = value;
        } else if (key == QLatin1String("limit")) {
            r.limit = value.toInt();
        } else if (key == QLatin1String("offset")) {
            r.offset = value.toInt();
        } else {
            const qsizetype dot = value.indexOf(QLatin1Char('.'));
            const QString op = dot < 0 ? value : value.left(dot);
            if (dot < 0 || (op != QLatin1String("eq") && op != QLatin1String("ilike") &&
                            op != QLatin1String("in")))
                throw tableFailure(400, QStringLiteral("PGRST100"),
                                   QStringLiteral("\"failed to parse filter (%1)\"").arg(value));
            r.filters.push_back({key, op, value.mid(dot + 1)});
        }
    }
    return r;
}

bool HostedTableRequest::matches(const Json &row) const {
    return std::all_of(filters.begin(), filters.end(),
                       [&](const HostedFilter &f) { return f.matches(row); });
}

void HostedTables::seed(const Json &tables, const Json &defaults) {
    if (tables.is_object())
        for (const auto &[name, rows] : tables.items()) {
            _tables[name] = rows.is_array() ? rows : Json::array();
            qint64 maxId = 0;
            for (const auto &row : _tables[name])
                if (row.is_object() && row.value("id", Json()).is_number_integer())
                    maxId = std::max(maxId, row["id"].get<qint64>());
            _nextId[name] = maxId + 1;
        }
    if (defaults.is_object())
        for (const auto &[name, values] : defaults.items())
            _defaults[name] = values;
}

Json &HostedTables::rows(const QString &table) {
    auto &t = _tables[table.toStdString()];
    if (!t.is_array()) t = Json::array();
    return t;
}

Json HostedTables::_project(const Json &row, const QString &select) const {
    Json out = Json::object();
    for (const QString &rawItem : splitTopLevel(select)) {
        const QString item = rawItem.trimmed();
        if (item.isEmpty()) continue;
        if (item == QLatin1String("*")) {
            for (const auto &[k, v] : row.items())
                out[k] = v;
            continue;
        }
        const qsizetype paren = item.indexOf(QLatin1Char('('));
        if (paren < 0) {
            const auto it = row.find(item.toStdString());
            out[item.toStdString()] = it == row.end() ? Json(nullptr) : *it;
            continue;
        }
        // An embedded resource: the row of the other table that the foreign key names.
        const QString table = item.left(paren);
        const QString inner = item.mid(paren + 1, item.size() - paren - 2);
        const auto other = _tables.find(table.toStdString());
        if (other == _tables.end())
            throw tableFailure(400, QStringLiteral("PGRST200"),
                               QStringLiteral("Could not find a relationship for '%1' in the "
                                              "schema cache")
                                   .arg(table));
        const Json key = row.value((singular(table) + "Id").toStdString(), Json());
        Json embedded = nullptr;
        if (!key.is_null())
            for (const auto &candidate : other->second)
                if (candidate.value("id", Json()) == key) {
                    embedded = _project(candidate, inner);
                    break;
                }
        out[table.toStdString()] = embedded;
    }
    return out;
}

Json HostedTables::select(const QString &table, const HostedTableRequest &request) const {
    const auto t = _tables.find(table.toStdString());
    if (t == _tables.end())
        throw tableFailure(404, QStringLiteral("42P01"),
                           QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    std::vector<Json> found;
    for (const auto &row : t->second)
        if (request.matches(row)) found.push_back(row);

    struct Key {
        std::string column;
        bool ascending;
        bool nullsFirst;
    };
    std::vector<Key> keys;
    for (const QString &part : request.order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bits = part.split(QLatin1Char('.'));
        Key k{bits[0].toStdString(), true, false};
        for (const QString &b : bits.mid(1)) {
            if (b == QLatin1String("desc")) k.ascending = false, k.nullsFirst = true;
            if (b == QLatin1String("asc")) k.ascending = true, k.nullsFirst = false;
        }
        for (const QString &b : bits.mid(1)) {
            if (b == QLatin1String("nullsfirst")) k.nullsFirst = true;
            if (b == QLatin1String("nullslast")) k.nullsFirst = false;
        }
        keys.push_back(k);
    }
    std::stable_sort(found.begin(), found.end(), [&](const Json &a, const Json &b) {
        for (const auto &k : keys) {
            const Json x = a.value(k.column, Json()), y = b.value(k.column, Json());
            if (x.is_null() != y.is_null()) return x.is_null() == k.nullsFirst;
            if (x.is_null()) continue;
            const int c = compareCells(x, y);
            if (c != 0) return k.ascending ? c < 0 : c > 0;
        }
        return false;
    });

    Json out = Json::array();
    int skipped = 0;
    for (const auto &row : found) {
        if (skipped++ < request.offset) continue;
        if (request.limit >= 0 && int(out.size()) >= request.limit) break;
        out.push_back(_project(row, request.select));
    }
    return out;
}

std::vector<Json> HostedTables::insert(const QString &table, const Json &rowOrRows) {
    const std::string name = table.toStdString();
    Json &t = rows(table);
    if (!_nextId.count(name)) _nextId[name] = 1;
    const Json list = rowOrRows.is_array() ? rowOrRows : Json::array({rowOrRows});
    std::vector<Json> stored;
    for (const auto &given : list) {
        if (!given.is_object())
            throw tableFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Invalid body"));
        Json row = given;
        if (!row.contains("id") || row["id"].is_null())
            row["id"] = _nextId[name]++;
        else if (row["id"].is_number_integer())
            _nextId[name] = std::max(_nextId[name], row["id"].get<qint64>() + 1);
        const auto d = _defaults.find(name);
        if (d != _defaults.end())
            for (const auto &[k, v] : d->second.items())
                if (!row.contains(k) || row[k].is_null())
                    row[k] = v == "now" ? Json(_now().toStdString()) : v;
        t.push_back(row);
        stored.push_back(row);
    }
    return stored;
}

std::vector<std::pair<Json, Json>>
HostedTables::update(const QString &table, const HostedTableRequest &request, const Json &values) {
    if (!has(table))
        throw tableFailure(404, QStringLiteral("42P01"),
                           QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    std::vector<std::pair<Json, Json>> changed;
    for (auto &row : rows(table)) {
        if (!request.matches(row)) continue;
        Json old = row;
        for (const auto &[k, v] : values.items())
            row[k] = v;
        changed.emplace_back(std::move(old), row);
    }
    return changed;
}

std::vector<Json> HostedTables::remove(const QString &table, const HostedTableRequest &request) {
    if (!has(table))
        throw tableFailure(404, QStringLiteral("42P01"),
                           QStringLiteral("relation \"public.%1\" does not exist").arg(table));
    Json &t = rows(table);
    std::vector<Json> removed;
    Json kept = Json::array();
    for (auto &row : t) {
        if (request.matches(row))
            removed.push_back(row);
        else
            kept.push_back(row);
    }
    t = std::move(kept);
    return removed;
}

} // namespace standin
