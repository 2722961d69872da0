#include "velmaro_core/util/json_reader.h"

#include "velmaro_core/util/json.h"

#include <QScopeGuard>

#include <simdjson.h>

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace velmaro::json {

namespace {

namespace od = simdjson::ondemand;

// Text that this reader leaves to the ordinary one. Never leaves this file.
struct Deferred {};

template <typename T> T take(simdjson::simdjson_result<T> result) {
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS) throw Deferred();
    return value;
}

// The parser reads up to SIMDJSON_PADDING bytes past the end of the text.
class Padding {
public:
    explicit Padding(QByteArray &text) : _text(text), _size(text.size()) {
        _text.resize(_size + qsizetype(simdjson::SIMDJSON_PADDING));
        std::memset(_text.data() + _size, 0, simdjson::SIMDJSON_PADDING);
    }
    ~Padding() { _text.resize(_size); }
    Padding(const Padding &) = delete;
    Padding &operator=(const Padding &) = delete;

    const char *data() const { return _text.constData(); }
    std::size_t size() const { return std::size_t(_size); }

private:
    QByteArray &_text;
    qsizetype _size;
};

// Short texts (single records, stream messages) share one parser per thread,
// which keeps its buffers; a long one gets a parser of its own, whose buffers
// go back to the system when it is read.
constexpr std::size_t sharedParserLimit = 1 << 16;

// simdjson 3.0 reads a decimal number of 19 digits or more as 0, and one of
// 20 or more sometimes wrongly ("0.18446744073709551616" as 0): such a number
// is read from its text.
bool manyDigits(std::string_view token) {
    int digits = 0;
    for (const char c : token) {
        if (c == 'e' || c == 'E') break;
        if (c >= '0' && c <= '9' && ++digits > 18) return true;
    }
    return false;
}

double exactDouble(std::string_view token) {
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end == token.data()) throw Deferred();
    return value;
}

// The values of one item (or of a whole small text), as Slots and Members.
// Every token is read, unknown keys included, so that the text is checked
// throughout as the ordinary parser checks it.
class Builder {
public:
    Builder() : _open(std::size_t(maxDepth) + 2) {}

    // Forgets the values of the item read before.
    void clear() { _members.clear(); }
    const Member *members() const { return _members.data(); }

    // `depth` counts the containers around the value, the text's own first.
    Slot build(od::value value, int depth) {
        Slot s;
        switch (take(value.type())) {
        case od::json_type::object: {
            if (depth >= maxDepth) throw Deferred();
            std::vector<Member> &items = _open[std::size_t(depth)];
            // Keys seen in this object, by a small hash: a key given twice
            // keeps its first place and takes the last value, as the ordinary
            // parser does; only a possible repeat is looked for.
            std::array<quint64, 4> seen{};
            for (auto field : take(value.get_object())) {
                od::field f = take(std::move(field));
                const std::string_view key = take(f.unescaped_key());
                const Slot v = build(f.value(), depth + 1);
                const unsigned h =
                    key.empty() ? 0u
                                : (unsigned(key.size()) * 7u + unsigned(quint8(key.front())) * 3u +
                                   unsigned(quint8(key.back()))) &
                                      255u;
                quint64 &bits = seen[h >> 6];
                const quint64 bit = quint64(1) << (h & 63);
                if (bits & bit) {
                    bool replaced = false;
                    for (Member &m : items) {
                        if (m.key == key) {
                            m.value = v;
                            replaced = true;
                            break;
                        }
                    }
                    if (replaced) continue;
                }
                bits |= bit;
                items.push_back(Member{key, v});
            }
            s.kind = Kind::object;
            _close(items, s);
            return s;
        }
        case od::json_type::array: {
            if (depth >= maxDepth) throw Deferred();
            std::vector<Member> &items = _open[std::size_t(depth)];
            for (auto item : take(value.get_array()))
                items.push_back(Member{{}, build(take(std::move(item)), depth + 1)});
            s.kind = Kind::array;
            _close(items, s);
            return s;
        }
        case od::json_type::number: {
            // A minus sign makes a signed number, as for the ordinary parser
            // (-0 is the signed 0); an integer beyond 64 bits is deferred.
            const std::string_view token = value.raw_json_token();
            const bool minus = token.front() == '-';
            od::number n = take(value.get_number());
            switch (n.get_number_type()) {
            case od::number_type::signed_integer:
                if (minus) {
                    s.kind = Kind::integer;
                    s.integer = n.get_int64();
                } else {
                    s.kind = Kind::unsignedInteger;
                    s.unsignedInteger = quint64(n.get_int64());
                }
                break;
            case od::number_type::unsigned_integer:
                s.kind = Kind::unsignedInteger;
                s.unsignedInteger = n.get_uint64();
                break;
            default:
                s.kind = Kind::floating;
                s.floating = manyDigits(token) ? exactDouble(token) : n.get_double();
                break;
            }
            return s;
        }
        case od::json_type::string: {
            const std::string_view text = take(value.get_string());
            s.kind = Kind::string;
            s.text = text.data();
            s.size = quint32(text.size());
            return s;
        }
        case od::json_type::boolean:
            s.kind = Kind::boolean;
            s.boolean = take(value.get_bool());
            return s;
        case od::json_type::null:
            if (!take(value.is_null())) throw Deferred();
            return s;
        }
        throw Deferred();
    }

private:
    void _close(std::vector<Member> &items, Slot &s) {
        if (_members.size() + items.size() > std::numeric_limits<quint32>::max()) throw Deferred();
        s.first = quint32(_members.size());
        s.size = quint32(items.size());
        _members.insert(_members.end(), items.begin(), items.end());
        items.clear();
    }

    std::vector<Member> _members;           // the items of the containers read
    std::vector<std::vector<Member>> _open; // those of the containers being read, by depth
};

// Runs read(document, builder) over the padded text; false when the text is
// deferred or has anything after its value.
template <typename Read> bool readText(QByteArray &text, Read &&read) {
    if (text.isEmpty()) return false;
    Padding padded(text);
    // A read started from inside another (by a caller's onItem) gets a parser
    // of its own too: the shared one still holds the outer text.
    thread_local od::parser shared;
    thread_local int reading = 0;
    std::optional<od::parser> own;
    if (padded.size() > sharedParserLimit || reading > 0) own.emplace();
    od::parser &parser = own ? *own : shared;
    ++reading;
    const auto done = qScopeGuard([] { --reading; });
    try {
        od::document document = take(parser.iterate(padded.data(), padded.size(),
                                                    padded.size() + simdjson::SIMDJSON_PADDING));
        Builder builder;
        read(document, builder);
        return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
    } catch (const Deferred &) {
        return false;
    }
}

// The envelope's "body", once its "responseType" has said "ok"; its other
// members are read and dropped. Anything else defers.
template <typename OnBody>
void readEnvelope(od::document &document, Builder &builder, OnBody &&onBody) {
    bool ok = false, sawBody = false;
    for (auto field : take(document.get_object())) {
        od::field f = take(std::move(field));
        const std::string_view key = take(f.unescaped_key());
        if (key == "responseType") {
            // Given twice, or after the body: the ordinary reading decides.
            if (ok || sawBody) throw Deferred();
            if (take(f.value().get_string()) != "ok") throw Deferred();
            ok = true;
        } else if (key == "body") {
            if (!ok || sawBody) throw Deferred();
            sawBody = true;
            onBody(f.value());
        } else {
            builder.clear();
            builder.build(f.value(), 1);
        }
    }
    if (!sawBody) throw Deferred();
}

void readArrayItems(od::value value, Builder &builder, int depth,
                    const std::function<void(std::size_t)> &onCount,
                    const std::function<void(const View &)> &onItem) {
    if (depth >= maxDepth) throw Deferred();
    od::array array = take(value.get_array());
    onCount(take(array.count_elements()));
    for (auto item : array) {
        builder.clear();
        const Slot slot = builder.build(take(std::move(item)), depth + 1);
        onItem(View(&slot, builder.members()));
    }
}

} // namespace

namespace {
// Short texts recur from one record to the next (names, towns, the gender,
// the province): the last ones made are kept by their bytes and shared, so a
// long list makes and holds each of them once. A slot holds the latest text
// of its hash.
class RecentTexts {
public:
    QString get(std::string_view utf8) {
        if (utf8.size() > longest) return _make(utf8);
        std::size_t h = 14695981039346656037ull;
        for (const char c : utf8)
            h = (h ^ quint8(c)) * 1099511628211ull;
        Slot &slot = _slots[h % _slots.size()];
        if (slot.size == utf8.size() && std::memcmp(slot.bytes, utf8.data(), utf8.size()) == 0)
            return slot.text;
        slot.size = utf8.size();
        std::memcpy(slot.bytes, utf8.data(), utf8.size());
        slot.text = _make(utf8);
        return slot.text;
    }

private:
    static constexpr std::size_t longest = 40;
    static QString _make(std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    struct Slot {
        std::size_t size = longest + 1; // matches no text
        char bytes[longest];
        QString text;
    };
    std::array<Slot, 1024> _slots;
};
} // namespace

QString qstringOf(const View &v) {
    thread_local RecentTexts recent;
    return recent.get(v.text());
}

bool readItems(QByteArray &text, Shape shape, const std::function<void(std::size_t)> &onCount,
               const std::function<void(const View &)> &onItem) {
    return readText(text, [&](od::document &document, Builder &builder) {
        if (shape == Shape::envelope) {
            readEnvelope(document, builder, [&](od::value body) {
                readArrayItems(body, builder, 1, onCount, onItem);
            });
        } else {
            readArrayItems(take(document.get_value()), builder, 0, onCount, onItem);
        }
    });
}

bool readValue(QByteArray &text, Shape shape, const std::function<void(const View &)> &onValue) {
    return readText(text, [&](od::document &document, Builder &builder) {
        const auto give = [&](od::value value, int depth) {
            builder.clear();
            const Slot slot = builder.build(value, depth);
            onValue(View(&slot, builder.members()));
        };
        if (shape == Shape::envelope)
            readEnvelope(document, builder, [&](od::value body) { give(body, 1); });
        else
            give(take(document.get_value()), 0);
    });
}

} // namespace velmaro::json
