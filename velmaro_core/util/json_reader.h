#pragma once

#include "velmaro_core/util/json_view.h"

#include <QByteArray>

#include <cstddef>
#include <functional>

// The fast reader of long JSON texts (the local backend's answers and
// streams): a simdjson on-demand pass that hands each item over as a View the
// moment it is read, with no document built and nothing allocated per value.
//
// It takes only text it can read exactly as json::parse and the records'
// readers would, and says false for anything else (bad syntax, a number
// beyond 64 bits, a key given twice in the envelope, nesting deeper than
// json::maxDepth, another shape): the caller then reads the same text the
// ordinary way, which gives the result or names the fault. So every error
// stays what it was; only text that reads is read faster.
namespace velmaro::json {

// Where the value read stands in the text.
enum class Shape {
    bare,     // the text is the value: [ ... ] or { ... }
    envelope, // the "body" of the local backend's answer {"responseType": "ok", "body": ...}
};

// The items of the array that the text holds: onCount(n) once, before the
// first of the n items; onItem(item) for each item in order. An exception from either leaves it as
// it is. The text is padded in place for the parser and given back as it was.
bool readItems(QByteArray &text, Shape shape, const std::function<void(std::size_t)> &onCount,
               const std::function<void(const View &)> &onItem);

// onValue(value) with the one value that the text holds: an array or an
// object when bare; any kind, null included, as the envelope's "body".
bool readValue(QByteArray &text, Shape shape, const std::function<void(const View &)> &onValue);

} // namespace velmaro::json
