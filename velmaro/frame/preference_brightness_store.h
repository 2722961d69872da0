#pragma once

#include "velmaro/frame/brightness_store.h"

#include <memory>

namespace velmaro {

class SecureStorage;

// The `brightness` entry of the preferences file, written unencrypted.
class PreferenceBrightnessStore : public BrightnessStore {
public:
    PreferenceBrightnessStore();
    explicit PreferenceBrightnessStore(SecureStorage &storage);
    ~PreferenceBrightnessStore() override;
    std::optional<QString> read() const override;
    void write(const QString &text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace velmaro
