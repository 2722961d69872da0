#include "runner/runner.h"

extern "C" QWidget *sorvik_app_main(const QStringList &arguments);

int main(int argc, char **argv) {
    return runner::run(argc, argv, runner::sorvikValues(), &sorvik_app_main);
}
