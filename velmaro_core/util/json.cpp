#include "velmaro_core/util/json.h"

#include <charconv>
#include <cmath>

namespace velmaro::json {

const char *typeName(const Json &v) {
    switch (v.type()) {
    case Json::value_t::null:
        return "Null";
    case Json::value_t::boolean:
        return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "int";
    case Json::value_t::number_float:
        return "double";
    case Json::value_t::string:
        return "String";
    case Json::value_t::array:
        return "List";
    case Json::value_t::object:
        return "Map";
    default:
        return "unknown";
    }
}

const char *typeName(const View &v) {
    switch (v.kind()) {
    case Kind::null:
        return "Null";
    case Kind::boolean:
        return "bool";
    case Kind::integer:
    case Kind::unsignedInteger:
        return "int";
    case Kind::floating:
        return "double";
    case Kind::string:
        return "String";
    case Kind::array:
        return "List";
    case Kind::object:
        return "Map";
    }
    return "unknown";
}

Json toJson(const View &v) {
    switch (v.kind()) {
    case Kind::null:
        return nullptr;
    case Kind::boolean:
        return v.boolean();
    case Kind::integer:
        return v.integer();
    case Kind::unsignedInteger:
        return v.unsignedInteger();
    case Kind::floating:
        return v.floating();
    case Kind::string:
        return std::string(v.text());
    case Kind::array: {
        Json out = Json::array();
        for (const View item : v)
            out.push_back(toJson(item));
        return out;
    }
    case Kind::object: {
        Json out = Json::object();
        for (quint32 i = 0; i < v.size(); ++i)
            out[std::string(v.key(i))] = toJson(v.at(i));
        return out;
    }
    }
    return nullptr;
}

void failMissing(std::string_view key) {
    throw JsonError(QStringLiteral("Missing required key \"%1\"")
                        .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

void failType(std::string_view key, const char *expected, const Json &found) {
    throw JsonError(QStringLiteral("Key \"%1\": expected %2, found %3")
                        .arg(QString::fromUtf8(key.data(), qsizetype(key.size())),
                             QString::fromLatin1(expected), QString::fromLatin1(typeName(found))));
}

void failType(std::string_view key, const char *expected, const View &found) {
    throw JsonError(QStringLiteral("Key \"%1\": expected %2, found %3")
                        .arg(QString::fromUtf8(key.data(), qsizetype(key.size())),
                             QString::fromLatin1(expected), QString::fromLatin1(typeName(found))));
}

void failEnumMissing(const QString &names) {
    throw JsonError(QStringLiteral("A value must be provided. Supported values: ") + names);
}

void failEnumUnknown(const Json &found, const QString &names) {
    throw JsonError(QStringLiteral("`") + shortTextForm(found) +
                    QStringLiteral("` is not one of the supported values: ") + names);
}

void failEnumUnknown(const View &found, const QString &names) {
    failEnumUnknown(toJson(found), names);
}

void failRange(std::string_view key, const View &found) { failRange(key, toJson(found)); }

void failRange(std::string_view key, const Json &found) {
    throw JsonError(
        QStringLiteral("Key \"%1\": %2 is out of range")
            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), shortDump(found, 40)));
}

namespace {
// One pass over the text, outside strings, counting open brackets.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
} // namespace

Json parse(std::string_view text) {
    if (nestsDeeperThan(text, maxDepth))
        throw JsonError(QStringLiteral("JSON nested deeper than %1 levels").arg(maxDepth));
    try {
        return Json::parse(text);
    } catch (const Json::exception &e) {
        throw JsonError(QString::fromUtf8(e.what()));
    }
}

Json parse(const QByteArray &text) {
    return parse(std::string_view(text.constData(), size_t(text.size())));
}

QString doubleText(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    const double a = std::fabs(d);
    const bool exponent = a != 0 && (a >= 1e21 || a < 1e-6);
    auto res = exponent ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific)
                        : std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    if (exponent) {
        // 1e21 -> "1e+21", 1.5e-07 -> "1.5e-7"
        const qsizetype e = s.indexOf(u'e');
        QString mant = s.left(e), exp = s.mid(e + 1);
        const bool neg = exp.startsWith(u'-');
        if (exp.startsWith(u'+') || neg) exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        return mant + u'e' + (neg ? u'-' : u'+') + exp;
    }
    if (!s.contains(u'.')) s += QStringLiteral(".0");
    return s;
}

namespace {
// Appends the text form of v; stops once out holds more than limit characters.
void appendTextForm(const Json &v, QString &out, qsizetype limit) {
    if (out.size() > limit) return;
    switch (v.type()) {
    case Json::value_t::array: {
        out += u'[';
        bool first = true;
        for (const auto &item : v) {
            if (out.size() > limit) return;
            if (!first) out += QStringLiteral(", ");
            first = false;
            appendTextForm(item, out, limit);
        }
        out += u']';
        return;
    }
    case Json::value_t::object: {
        out += u'{';
        bool first = true;
        for (const auto &[key, item] : v.items()) {
            if (out.size() > limit) return;
            if (!first) out += QStringLiteral(", ");
            first = false;
            out += QString::fromStdString(key) + QStringLiteral(": ");
            appendTextForm(item, out, limit);
        }
        out += u'}';
        return;
    }
    default:
        out += textForm(v);
    }
}

QString cut(QString text, qsizetype limit) {
    if (text.size() <= limit) return text;
    text.truncate(limit);
    return text + QChar(0x2026);
}
} // namespace

QString shortTextForm(const Json &v, qsizetype limit) {
    QString out;
    appendTextForm(v, out, limit);
    return cut(std::move(out), limit);
}

QString shortDump(const Json &v, qsizetype limit) {
    return cut(QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace)),
               limit);
}

QString textForm(const Json &v) {
    switch (v.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(v.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(v.get<quint64>());
    case Json::value_t::number_float:
        return doubleText(v.get<double>());
    case Json::value_t::string:
        return QString::fromStdString(v.get<std::string>());
    case Json::value_t::array: {
        QString out = QStringLiteral("[");
        bool first = true;
        for (const auto &item : v) {
            if (!first) out += QStringLiteral(", ");
            first = false;
            out += textForm(item);
        }
        return out + u']';
    }
    case Json::value_t::object: {
        QString out = QStringLiteral("{");
        bool first = true;
        for (const auto &[key, item] : v.items()) {
            if (!first) out += QStringLiteral(", ");
            first = false;
            out += QString::fromStdString(key) + QStringLiteral(": ") + textForm(item);
        }
        return out + u'}';
    }
    default:
        return QString();
    }
}

} // namespace velmaro::json
