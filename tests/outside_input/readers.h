#pragma once

#include <QByteArray>

#include <string_view>
#include <vector>

// Every reader of outside input, each behind one function of the bytes a peer,
// a file or a card reader could hand it. A reader may refuse its input with one
// of the project's own exceptions (velmaro::Exception); anything else that
// leaves it (another exception, a crash, a record that does not read back what
// it writes) is a fault. The bad-input table and the fuzz targets share them.
namespace outside {

struct Reader {
    const char *name;
    void (*read)(const QByteArray &input);
};

const std::vector<Reader> &readers();
// The reader of that name; throws std::invalid_argument for an unknown name.
const Reader &reader(std::string_view name);

// A reader's result that breaks its contract (not a refusal of the input).
struct Fault : std::logic_error {
    using std::logic_error::logic_error;
};

} // namespace outside
