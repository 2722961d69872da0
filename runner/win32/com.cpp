#include "runner/win32/com.h"

#include <objbase.h>

namespace runner::win32 {

bool InitializeComApartment() {
    // S_FALSE: this thread had it already, and still counts one more use.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void UninitializeCom() { CoUninitialize(); }

} // namespace runner::win32
