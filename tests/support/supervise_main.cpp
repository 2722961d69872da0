// test_supervisor COMMAND [ARGUMENTS...]: runs a test that is a command
// (a script) so that nothing it starts outlives it.
#include "tests/support/supervisor.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: test_supervisor COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    testsupport::runSupervised(argv + 1);
}
