#include "velmaro_core/util/csv.h"

#include "velmaro_core/util/errors.h"

#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmaro::csv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads count digits at pos; -1 when they are not all digits.
int digits(std::string_view s, size_t pos, size_t count) {
    if (pos + count > s.size()) return -1;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!isDigit(s[i])) return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// A text in ISO-8601 date form: yyyy-MM-dd, optionally "T" or a blank and
// HH:mm[:ss[.fraction]], then optionally "Z" or a signed hours offset. Writes
// "dd-MM-yyyy HH:mm" from the text's own digits, so no zone shifts the time.
bool formatIsoDate(std::string_view s, char out[16]) {
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    int hour = 0, minute = 0;
    size_t pos = 10;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ') return false;
        hour = digits(s, pos + 1, 2);
        minute = digits(s, pos + 4, 2);
        if (pos + 3 >= s.size() || s[pos + 3] != ':' || hour < 0 || hour > 23 || minute < 0 ||
            minute > 59)
            return false;
        pos += 6;
        if (pos < s.size() && s[pos] == ':') {
            const int second = digits(s, pos + 1, 2);
            if (second < 0 || second > 59) return false;
            pos += 3;
            if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
                const size_t start = ++pos;
                while (pos < s.size() && isDigit(s[pos]))
                    ++pos;
                if (pos == start) return false;
            }
        }
        if (pos < s.size()) {
            if (s[pos] == 'Z' || s[pos] == 'z') {
                ++pos;
            } else if (s[pos] == '+' || s[pos] == '-') {
                if (digits(s, pos + 1, 2) < 0) return false;
                pos += 3;
                if (pos < s.size() && s[pos] == ':') ++pos;
                if (pos < s.size()) {
                    if (digits(s, pos, 2) < 0) return false;
                    pos += 2;
                }
            }
        }
        if (pos != s.size()) return false;
    }
    const auto two = [](char *at, int v) {
        at[0] = char('0' + v / 10);
        at[1] = char('0' + v % 10);
    };
    two(out, day);
    out[2] = '-';
    two(out + 3, month);
    out[5] = '-';
    std::memcpy(out + 6, s.data(), 4);
    out[10] = ' ';
    two(out + 11, hour);
    out[13] = ':';
    two(out + 14, minute);
    return true;
}

// The text grows in one buffer written through a pointer: an export is
// hundreds of thousands of small pieces.
class TextBuffer {
public:
    void reserve(size_t n) { grow(n); }
    void ensure(size_t n) {
        if (size_t(_end - _at) < n) grow(n);
    }
    void put(char c) { *_at++ = c; }
    void put(const char *data, size_t n) {
        // Nothing to copy may come before the first growth (an empty key).
        if (n == 0) return;
        std::memcpy(_at, data, n);
        _at += n;
    }
    QByteArray take() {
        if (!_at) return {};
        _bytes.truncate(_at - _bytes.data());
        return std::move(_bytes);
    }

private:
    void grow(size_t n) {
        const qsizetype used = _at ? _at - _bytes.data() : 0;
        _bytes.resize(std::max<qsizetype>(_bytes.size() * 2, used + qsizetype(n) + 4096));
        _at = _bytes.data() + used;
        _end = _bytes.data() + _bytes.size();
    }

    QByteArray _bytes;
    char *_at = nullptr;
    char *_end = nullptr;
};

void putQuoted(TextBuffer &out, std::string_view text) {
    out.ensure(2 * text.size() + 3); // every character a doubled quote at worst
    out.put('"');
    size_t from = 0;
    for (size_t quote; (quote = text.find('"', from)) != std::string_view::npos; from = quote + 1) {
        out.put(text.data() + from, quote - from + 1);
        out.put('"');
    }
    out.put(text.data() + from, text.size() - from);
    out.put('"');
}

void putRaw(TextBuffer &out, std::string_view text) {
    out.ensure(text.size());
    out.put(text.data(), text.size());
}

template <typename N> void putNumber(TextBuffer &out, N n) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    putQuoted(out, std::string_view(buf, size_t(end - buf)));
}

void putField(TextBuffer &out, const Json *value) {
    if (!value) return putRaw(out, "\"null\"");
    switch (value->type()) {
    case Json::value_t::string: {
        const std::string &text = value->get_ref<const std::string &>();
        char date[16];
        if (formatIsoDate(text, date)) return putQuoted(out, std::string_view(date, sizeof date));
        return putQuoted(out, text);
    }
    case Json::value_t::number_integer:
        return putNumber(out, value->get<qint64>());
    case Json::value_t::number_unsigned:
        return putNumber(out, value->get<quint64>());
    case Json::value_t::boolean:
        return putRaw(out, value->get<bool>() ? "\"true\"" : "\"false\"");
    case Json::value_t::null:
        return putRaw(out, "\"null\"");
    default: {
        // Real numbers keep their point (10.0); lists and maps their text form.
        const QByteArray text = json::textForm(*value).toUtf8();
        return putQuoted(out, std::string_view(text.constData(), size_t(text.size())));
    }
    }
}

} // namespace

QByteArray fromRows(const QList<Json> &rows) {
    if (rows.isEmpty() || !rows.first().is_object())
        throw Exception(QStringLiteral("Nessun dato da esportare"));

    std::vector<std::string_view> header;
    TextBuffer out;
    for (const auto &[key, value] : rows.first().get_ref<const Json::object_t &>()) {
        if (!header.empty()) putRaw(out, ",");
        putRaw(out, key);
        header.push_back(key);
    }
    putRaw(out, "\n");
    // About a dozen bytes a field; the buffer grows when that is short.
    out.reserve(size_t(rows.size()) * header.size() * 12);

    for (const Json &row : rows) {
        const Json::object_t *object =
            row.is_object() ? &row.get_ref<const Json::object_t &>() : nullptr;
        for (size_t i = 0; i < header.size(); ++i) {
            if (i) putRaw(out, ",");
            const Json *value = nullptr;
            if (object) {
                // Rows of one kind share the key order: look at the same place first.
                if (i < object->size() && object->begin()[std::ptrdiff_t(i)].first == header[i]) {
                    value = &object->begin()[std::ptrdiff_t(i)].second;
                } else {
                    const auto it = object->find(std::string(header[i]));
                    if (it != object->end()) value = &it->second;
                }
            }
            putField(out, value);
        }
        putRaw(out, "\n");
    }
    return out.take();
}

QString safeFileName(const QString &name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool unsafe =
            c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control;
        out += unsafe ? QChar(u'_') : c;
    }
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    return out;
}

QString writeFile(const QList<Json> &rows, const QString &name, const QString &folder) {
    const QByteArray content = fromRows(rows);
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("La cartella %1 non esiste").arg(folder));
    const QString path = folder + u'/' + safeFileName(name) + QStringLiteral(".csv");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw Exception(file.errorString());
    if (file.write(content) != content.size()) throw Exception(file.errorString());
    if (!file.commit()) throw Exception(file.errorString());
    return path;
}

} // namespace velmaro::csv
