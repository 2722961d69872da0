#include "runner/runner.h"

extern "C" QWidget *velmaro_app_main(const QStringList &arguments);

int main(int argc, char **argv) {
    return runner::run(argc, argv, runner::velmaroValues(), &velmaro_app_main);
}
