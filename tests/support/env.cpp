#include "tests/support/env.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace testsupport {

namespace {
std::string &runtimeFolder() {
    static std::string folder;
    return folder;
}

void removeRuntimeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(runtimeFolder(), ignored);
}
} // namespace

void pinTestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Rome", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    tzset();
    // Each test program gets a folder of its own, removed at its end, for its
    // temporary files and, when none is set, as Qt's runtime folder (else Qt
    // makes runtime-<user> and leaves it there). The quick end skips static
    // destructors, so a temporary folder held by a static would stay behind.
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmaro-tests-XXXXXX";
    if (mkdtemp(pattern.data())) {
        runtimeFolder() = pattern;
        setenv("TMPDIR", pattern.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", pattern.c_str(), 0);
        std::atexit(removeRuntimeFolder);
    }
}

void removeTestFolder() { removeRuntimeFolder(); }

void endTestProgram(int status) {
#if defined(__SANITIZE_ADDRESS__)
    // Another thread may be writing an AddressSanitizer report (Qt's network
    // thread, a test's own): the report ends the program with an error once
    // written, and ending here first would cut it short and pass the test.
    if (__asan_report_present()) {
        for (int i = 0; i < 600; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = 1;
    }
#endif
    removeRuntimeFolder();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace testsupport
