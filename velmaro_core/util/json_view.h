#pragma once

#include <QtGlobal>

#include <cstring>
#include <string_view>

namespace velmaro::json {

// The kinds of JSON value, split as the records read numbers: a whole number
// without a sign is unsigned, one with a minus sign is signed.
enum class Kind : quint8 {
    null,
    boolean,
    integer,
    unsignedInteger,
    floating,
    string,
    array,
    object
};

// One value read by the fast reader (json_reader.h): a scalar, a text in the
// parser's own buffer, or the place of a container's items.
struct Slot {
    Kind kind = Kind::null;
    quint32 size = 0; // bytes of a text, items of an array, members of an object
    union {
        bool boolean;
        qint64 integer;
        quint64 unsignedInteger;
        double floating;
        const char *text;
        quint32 first; // where the container's items start in the reader's list
    };
    Slot() : integer(0) {}
};

// An item of an array (empty key) or a member of an object.
struct Member {
    std::string_view key;
    Slot value;
};

// A read-only view of one value read by the fast reader, valid while the
// reader's document is: no copy of the text, no allocation. The records read
// it with the same code as a Json value (json.h).
class View {
public:
    View(const Slot *slot, const Member *members) : _slot(slot), _members(members) {}

    Kind kind() const { return _slot->kind; }
    bool isNull() const { return kind() == Kind::null; }
    bool isObject() const { return kind() == Kind::object; }
    bool isArray() const { return kind() == Kind::array; }

    bool boolean() const { return _slot->boolean; }
    qint64 integer() const { return _slot->integer; }
    quint64 unsignedInteger() const { return _slot->unsignedInteger; }
    double floating() const { return _slot->floating; }
    std::string_view text() const { return {_slot->text, _slot->size}; }

    // Items of an array, members of an object.
    quint32 size() const { return isArray() || isObject() ? _slot->size : 0; }
    std::string_view key(quint32 i) const { return _members[_slot->first + i].key; }
    View at(quint32 i) const { return View(&_members[_slot->first + i].value, _members); }

    // The member's value, or none: the first of that key (the reader keeps
    // one member per key, holding the last value given).
    bool find(std::string_view key, View &found) const {
        const quint32 n = size();
        for (quint32 i = 0; i < n; ++i) {
            const std::string_view k = this->key(i);
            if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0) {
                found = at(i);
                return true;
            }
        }
        return false;
    }

    class Iterator {
    public:
        Iterator(const View *parent, quint32 i) : _parent(parent), _i(i) {}
        View operator*() const { return _parent->at(_i); }
        Iterator &operator++() {
            ++_i;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return _i != o._i; }

    private:
        const View *_parent;
        quint32 _i;
    };
    // The items of an array (the values of an object's members).
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

private:
    const Slot *_slot;
    const Member *_members;
};

} // namespace velmaro::json
