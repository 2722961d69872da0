#include "runner/runner.h"

extern "C" QWidget *quorra_updater_app_main(const QStringList &arguments);

int main(int argc, char **argv) {
    return runner::run(argc, argv, runner::quorraUpdaterValues(), &quorra_updater_app_main);
}
