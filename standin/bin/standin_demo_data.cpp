// Writes seed data for the stand-ins:
//   standin_demo_data --out seed.json [--members 200] [--seed N] [--today 2024-05-01]
//   [--members-only]
#include "standin/lib/demo_data.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Seed data for the local backend and backup stand-ins"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("out"), QStringLiteral("Output file (default: standard output)."),
         QStringLiteral("file")},
        {QStringLiteral("members"), QStringLiteral("Number of members."), QStringLiteral("n"),
         QStringLiteral("200")},
        {QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"),
         QStringLiteral("20240501")},
        {QStringLiteral("today"), QStringLiteral("Reference day (YYYY-MM-DD, default today)."),
         QStringLiteral("date")},
        {QStringLiteral("members-only"), QStringLiteral("Only the members (for benchmarks).")},
    });
    args.process(app);
    standin::DemoDataOptions options;
    options.members = args.value(QStringLiteral("members")).toInt();
    options.seed = args.value(QStringLiteral("seed")).toUInt();
    options.activity = !args.isSet(QStringLiteral("members-only"));
    if (args.isSet(QStringLiteral("today"))) {
        const QDate day = QDate::fromString(args.value(QStringLiteral("today")), Qt::ISODate);
        if (!day.isValid()) {
            qCritical("--today: not a date");
            return 2;
        }
        options.today = velmaro::DateTime::fromDate(day).addSecs(12 * 3600);
    }
    const std::string text = standin::makeDemoData(options).dump(1, '\t') + "\n";
    QFile out;
    if (args.isSet(QStringLiteral("out"))) {
        out.setFileName(args.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCritical("cannot write %s", qPrintable(out.fileName()));
            return 1;
        }
    } else if (!out.open(stdout, QIODevice::WriteOnly)) {
        return 1;
    }
    out.write(text.data(), qint64(text.size()));
    return 0;
}
