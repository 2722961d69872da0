// One libFuzzer target: the readers named by VELMARO_FUZZ_READERS ("a,b,c").
// With more than one, the input's first byte picks the reader and the rest is
// its input. A refusal of the input (the project's own exception) is the reader
// doing its work; any other exception, a crash or a sanitizer report is a fault.
#include "tests/outside_input/readers.h"

#include "velmaro_core/util/errors.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include <vector>

namespace {
std::vector<const outside::Reader *> targets;

// The readers report what they skip on the console: once per input is noise here.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    setenv("TZ", "Europe/Rome", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    for (const QString &name : QStringLiteral(VELMARO_FUZZ_READERS).split(u','))
        targets.push_back(&outside::reader(name.toStdString()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const outside::Reader *target = targets.front();
    if (targets.size() > 1) {
        if (size == 0) return 0;
        target = targets[data[0] % targets.size()];
        ++data;
        --size;
    }
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        target->read(input);
    } catch (const velmaro::Exception &) {
    }
    return 0;
}
