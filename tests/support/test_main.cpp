#include <gtest/gtest.h>

#include "tests/support/env.h"
#include "tests/support/supervisor.h"

#ifdef VELMARO_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv) {
    testsupport::pinTestEnvironment();
    testsupport::superviseTestProgram(argc, argv, testsupport::removeTestFolder);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    testsupport::endTestProgram(RUN_ALL_TESTS());
}
