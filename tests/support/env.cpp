#include "tests/support/env.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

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
    removeRuntimeFolder();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace testsupport
