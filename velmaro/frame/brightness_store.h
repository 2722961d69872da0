#pragma once

#include <QString>

#include <optional>

namespace velmaro {

// Where the `brightness` choice is kept: the preferences file in the program,
// memory in tests.
class BrightnessStore {
public:
    virtual ~BrightnessStore() = default;
    // The stored text, or nothing when the file lacks the key.
    virtual std::optional<QString> read() const = 0;
    // Writes the text unencrypted.
    virtual void write(const QString &text) = 0;
};

} // namespace velmaro
