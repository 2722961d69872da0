#include "tests/support/standins/local_services.h"

#include "standin/lib/backup_service.h"
#include "standin/lib/local_backend.h"
#include "standin/lib/seed_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A stand-in that cannot start says which file it could not read, and why.
TEST(StandInFiles, FailuresNameTheFile) {
    QTemporaryDir dir;
    const QString notPem = dir.filePath(QStringLiteral("notes.txt"));
    QFile text(notPem);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a certificate\n");
    text.close();
    const QString missing = dir.filePath(QStringLiteral("missing.pem"));
    const auto &good = testsupport::trustedCertificate();

    const struct {
        const char *name;
        std::function<void()> start;
        QString file;
        const char *reason;
    } cases[] = {
        {"backend certificate missing", [&] { standin::LocalBackend().start(missing, good.key); },
         missing, "cannot read"},
        {"backend key missing", [&] { standin::LocalBackend().start(good.certificate, missing); },
         missing, "cannot read"},
        {"backend certificate not PEM", [&] { standin::LocalBackend().start(notPem, good.key); },
         notPem, "not a PEM"},
        {"backend key not PEM", [&] { standin::LocalBackend().start(good.certificate, notPem); },
         notPem, "not an"},
        {"backup certificate missing", [&] { standin::BackupService().start(missing, good.key); },
         missing, "cannot read"},
        {"seed file missing", [&] { standin::loadSeedFile(missing); }, missing, "cannot read"},
        {"seed file not JSON", [&] { standin::loadSeedFile(notPem); }, notPem, ": "},
    };
    for (const auto &c : cases) {
        QString message = QStringLiteral("no error");
        try {
            c.start();
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(message.contains(c.file)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason)))
            << c.name << ": " << message.toStdString();
    }
}

} // namespace
