// Stands in for the WhatsApp sending program, for the tests and the demo.
// Installed as "quorra/api/quorra.exe" under the program folder, it is
// started like the real one:
//   quorra.exe sendMessages --file --message=<text> [--mediaPath=<file>] --apiKey=<key>
// with "quorra/api" as its working folder. It reads "input/phones.txt" and
// writes "output/qrCode.png", "output/counter.txt", "output/status.txt" and
// "output/error.txt" step by step. Every file appears whole: it is written
// beside the output folder and renamed into it.
//
// The steps come from "standin_quorra.json" in the working folder when it
// exists, a JSON object {"steps": [...]} whose steps are
//   {"status": "<text>"}    status.txt with that text
//   {"qrCode": true}        a QR code image
//   {"counter": <n>}        counter.txt with n
//   {"sendAll": <ms>}       counter.txt 1, 2, ... up to the number of phones, every ms
//   {"error": "<text>"}     error.txt with that text
//   {"sleepMs": <ms>}       a pause
//   {"waitFor": "<name>"}   waits (at most a minute) until the file <name> appears
//                           in the working folder, and removes it
//   {"link": true}          the phone is linked: later default batches show no QR code
// Otherwise it plays a batch: booting, a QR code to scan the first time (the
// phone stays linked for later batches), sending one message every 700 ms,
// finished. Each start appends a line {"arguments", "workingFolder",
// "phones"} to "standin_quorra.log" in the working folder.
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>

namespace {

using nlohmann::json;

QDir workDir() { return QDir(QDir::currentPath()); }

QString outputPath(const QString &name) {
    return workDir().filePath(QStringLiteral("output/") + name);
}

// Writes beside the output folder, then renames into it, so that a watcher
// never reads a file half written.
bool publish(const QString &name, const QByteArray &bytes) {
    if (!workDir().mkpath(QStringLiteral("output"))) return false;
    const QString temp = workDir().filePath(QStringLiteral(".standin_") + name);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    return std::rename(QFile::encodeName(temp).constData(),
                       QFile::encodeName(outputPath(name)).constData()) == 0;
}

// Not a readable QR code: its look, with the three corner marks, drawn from
// the batch's message so that two batches differ.
QByteArray qrCodePng(const QByteArray &seed) {
    constexpr int modules = 29, scale = 8, quiet = 4;
    const int side = (modules + 2 * quiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    auto cell = [&](int x, int y) {
        p.drawRect((x + quiet) * scale, (y + quiet) * scale, scale, scale);
    };
    auto inFinder = [](int x, int y) {
        auto near = [](int v, int from) { return v >= from && v < from + 8; };
        return (near(x, 0) && near(y, 0)) || (near(x, modules - 8) && near(y, 0)) ||
               (near(x, 0) && near(y, modules - 8));
    };
    QByteArray bits = QCryptographicHash::hash(seed, QCryptographicHash::Sha512);
    while (bits.size() * 8 < modules * modules)
        bits += QCryptographicHash::hash(bits, QCryptographicHash::Sha512);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            const int i = y * modules + x;
            if (!inFinder(x, y) && (bits[i / 8] >> (i % 8)) & 1) cell(x, y);
        }
    for (const QPoint corner : {QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7)}) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                if (ring || core) cell(corner.x() + x, corner.y() + y);
            }
    }
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

bool waitFor(const QString &name) {
    const QString path = workDir().filePath(name);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path)) {
        // A test that is over has removed the folder: nothing waits any more.
        if (clock.elapsed() > 60'000 || !QFileInfo::exists(QDir::currentPath())) return false;
        QThread::msleep(20);
    }
    QFile::remove(path);
    return true;
}

json defaultSteps(bool linked) {
    json steps = json::array({{{"status", "booting"}}});
    if (!linked) {
        steps.push_back({{"qrCode", true}});
        steps.push_back({{"sleepMs", 4000}});
        steps.push_back({{"link", true}});
    }
    steps.push_back({{"status", "sending"}});
    steps.push_back({{"sendAll", 700}});
    steps.push_back({{"status", "finished"}});
    return steps;
}

void appendLog(const QStringList &arguments, const QByteArray &phones) {
    json line = {{"arguments", json::array()},
                 {"workingFolder", QDir::currentPath().toStdString()},
                 {"phones", phones.toStdString()}};
    for (const QString &a : arguments)
        line["arguments"].push_back(a.toStdString());
    QFile log(workDir().filePath(QStringLiteral("standin_quorra.log")));
    if (log.open(QIODevice::Append)) log.write(QByteArray::fromStdString(line.dump()) + '\n');
}

QString option(const QStringList &arguments, const QString &name) {
    for (const QString &a : arguments)
        if (a.startsWith(name)) return a.mid(name.size());
    return {};
}

bool validKey(const QString &key) {
    if (key.size() != 6) return false;
    for (const QChar c : key)
        if (c < u'a' || c > u'z') return false;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    QFile phonesFile(workDir().filePath(QStringLiteral("input/phones.txt")));
    const QByteArray phones =
        phonesFile.open(QIODevice::ReadOnly) ? phonesFile.readAll() : QByteArray();
    appendLog(arguments, phones);

    if (arguments.value(0) != QLatin1String("sendMessages") ||
        !arguments.contains(QStringLiteral("--file"))) {
        std::fprintf(stderr, "usage: quorra.exe sendMessages --file --message=... --apiKey=...\n");
        return 2;
    }
    if (!validKey(option(arguments, QStringLiteral("--apiKey=")))) {
        publish(QStringLiteral("error.txt"), "API key non valida");
        publish(QStringLiteral("status.txt"), "finished");
        return 3;
    }
    const int phoneCount = phones.isEmpty() ? 0 : int(phones.count(',')) + 1;

    const QString linkMark = workDir().filePath(QStringLiteral("standin_session"));
    json steps;
    QFile script(workDir().filePath(QStringLiteral("standin_quorra.json")));
    if (script.open(QIODevice::ReadOnly)) {
        try {
            steps = json::parse(script.readAll().toStdString()).at("steps");
        } catch (const json::exception &e) {
            std::fprintf(stderr, "standin_quorra.json: %s\n", e.what());
            return 2;
        }
    } else {
        steps = defaultSteps(QFile::exists(linkMark));
    }

    const QByteArray message = option(arguments, QStringLiteral("--message=")).toUtf8();
    for (const json &step : steps) {
        bool ok = true;
        try {
            if (step.contains("status")) {
                ok = publish(QStringLiteral("status.txt"),
                             QByteArray::fromStdString(step["status"].get<std::string>()));
            } else if (step.contains("qrCode")) {
                ok = publish(
                    QStringLiteral("qrCode.png"),
                    qrCodePng(message + QByteArray::number(QDateTime::currentMSecsSinceEpoch())));
            } else if (step.contains("counter")) {
                ok = publish(QStringLiteral("counter.txt"),
                             QByteArray::number(step["counter"].get<int>()));
            } else if (step.contains("sendAll")) {
                for (int i = 1; i <= phoneCount && ok; ++i) {
                    QThread::msleep(step["sendAll"].get<unsigned>());
                    ok = publish(QStringLiteral("counter.txt"), QByteArray::number(i));
                }
            } else if (step.contains("error")) {
                ok = publish(QStringLiteral("error.txt"),
                             QByteArray::fromStdString(step["error"].get<std::string>()));
            } else if (step.contains("sleepMs")) {
                QThread::msleep(step["sleepMs"].get<unsigned>());
            } else if (step.contains("waitFor")) {
                ok = waitFor(QString::fromStdString(step["waitFor"].get<std::string>()));
            } else if (step.contains("link")) {
                QFile mark(linkMark);
                ok = mark.open(QIODevice::WriteOnly);
            }
        } catch (const json::exception &e) {
            std::fprintf(stderr, "step %s: %s\n", step.dump().c_str(), e.what());
            return 2;
        }
        if (!ok && !QFileInfo::exists(QDir::currentPath())) return 0;
        if (!ok) {
            std::fprintf(stderr, "step %s failed\n", step.dump().c_str());
            return 1;
        }
    }
    return 0;
}
