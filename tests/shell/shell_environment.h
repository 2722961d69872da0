#pragma once

#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/widget_test.h"

#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/memory_brightness_store.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QTemporaryDir>

namespace testsupport {

// Once per test program: the kit in the light theme, the theme choice in
// memory, and the program's preferences file (the program-wide members list
// and filter read it) in a folder of its own.
inline void useShellEnvironment() {
    static const bool done = [] {
        velmaro::setThemeProviderStoreFactory(
            [] { return std::make_unique<velmaro::MemoryBrightnessStore>(); });
        useDeskKit();
        velmaro::followThemeProvider(velmaro::themeProvider());
        static QTemporaryDir preferences;
        velmaro::setSecureStorage(
            std::make_unique<velmaro::SecureStorage>(preferences.filePath("prefs.json"), "pass"));
        return true;
    }();
    (void)done;
}

} // namespace testsupport
