#pragma once

#include "tests/support/widgets/widget_test.h"
#include "velmaro/frame/app_themes.h"

namespace testsupport {

// The desk program's look: its light theme (or its dark one), and its
// pictures taken in both.
inline void useDeskKit(uikit::Brightness brightness = uikit::Brightness::light) {
    useKit(brightness == uikit::Brightness::dark ? velmaro::darkTheme() : velmaro::lightTheme(),
           {velmaro::lightTheme(), velmaro::darkTheme()});
}

} // namespace testsupport
