#pragma once

#include "velmaro/frame/brightness_store.h"

namespace velmaro {

// The choice kept in memory only, for tests.
class MemoryBrightnessStore : public BrightnessStore {
public:
    explicit MemoryBrightnessStore(std::optional<QString> value = {}) : _value(std::move(value)) {}
    std::optional<QString> read() const override { return _value; }
    void write(const QString &text) override { _value = text; }

private:
    std::optional<QString> _value;
};

} // namespace velmaro
