// Fifty campaign e-mails through MailService (libcurl on the event loop), next
// to the same fifty sent by Python's smtplib: both to one local aiosmtpd
// server, each e-mail over its own connection with STARTTLS, the certificate
// verified and a login. The two alternate within every round (the order
// swaps from one round to the next); the counters give the median and the
// spread of the ratio MailService / smtplib, wall time.
#include "bench/side_by_side.h"
#include "standin/lib/certificates.h"
#include "tests/support/async.h"
#include "tests/support/python_server.h"

#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/services/mail_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmaro;

namespace {

constexpr int mails = 50;
const QString user = QStringLiteral("palestra");
const QString password = QStringLiteral("segreta-smtp");
const QString sender = QStringLiteral("palestra@velmaro.test");

struct Setup {
    QTemporaryDir folder;
    standin::CertificateFiles certificate;
    testsupport::PythonServer server;
    std::unique_ptr<SecureStorage> storage;
    std::unique_ptr<MailService> mail;
    QProcess smtplib;

    Setup() {
        certificate = standin::makeSelfSignedCertificate(folder.path(), QStringLiteral("mail"));
        if (!server.start({QStringLiteral(VELMARO_SOURCE_DIR "/tests/campaigns/smtp_server.py"),
                           QStringLiteral("--quiet"), QStringLiteral("--cert"),
                           certificate.certificate, QStringLiteral("--key"), certificate.key,
                           QStringLiteral("--user"), user, QStringLiteral("--password"), password},
                          QStringLiteral(R"(^listening on 127\.0\.0\.1:(\d+)$)")))
            qFatal("the mail server did not start");
        InstallationSettings settings;
        settings.mailCertificateAuthorities = certificate.certificate;
        InstallationSettings::setCurrent(settings);
        storage = std::make_unique<SecureStorage>(folder.filePath(QStringLiteral("prefs.json")),
                                                  QStringLiteral("frase-di-prova"));
        mail = std::make_unique<MailService>(*storage);
        mail->host().write(QStringLiteral("127.0.0.1"));
        mail->setPort(server.port());
        mail->username().write(user);
        mail->setPassword(password);
        mail->fromAddress().write(sender);
        mail->useSsl().write(false);

        smtplib.start(testsupport::debianPython(),
                      {QStringLiteral(VELMARO_SOURCE_DIR "/bench/smtplib_sender.py"),
                       QStringLiteral("127.0.0.1"), QString::number(server.port()),
                       certificate.certificate, user, password, sender});
        if (!smtplib.waitForStarted()) qFatal("python did not start");
    }

    ~Setup() {
        smtplib.closeWriteChannel();
        smtplib.waitForFinished(5000);
    }

    QCoro::Task<void> sendOurs() {
        for (int i = 0; i < mails; ++i)
            co_await mail->sendMail(
                QStringLiteral("Ciao a tutti,\nla palestra resta aperta anche a Natale.\n"),
                QStringLiteral("Novità di dicembre"), QStringLiteral("socio%1@x.it").arg(i));
    }
    void sendWithSmtplib() {
        smtplib.write(QByteArray::number(mails) + "\n");
        while (!smtplib.canReadLine())
            if (!smtplib.waitForReadyRead(60000)) qFatal("smtplib did not answer");
        if (smtplib.readLine().trimmed() != "done") qFatal("smtplib failed");
    }
};

void BM_FiftyMailsMailServiceOverSmtplib(benchmark::State &state) {
    Setup setup;
    bench::sideBySide(
        state, "mailservice",
        [&] { testsupport::runTask(setup.sendOurs(), std::chrono::seconds(120)); }, "smtplib",
        [&] { setup.sendWithSmtplib(); });
}
BENCHMARK(BM_FiftyMailsMailServiceOverSmtplib)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv); // the event loop that MailService's transfers run on
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
