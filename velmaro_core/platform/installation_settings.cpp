#include "velmaro_core/platform/installation_settings.h"

#include "velmaro_core/platform/program_folder.h"

#include <QSettings>

namespace velmaro {

namespace {
std::optional<InstallationSettings> &slot() {
    static std::optional<InstallationSettings> s;
    return s;
}
} // namespace

InstallationSettings InstallationSettings::load(const QString &iniPath) {
    QSettings ini(iniPath, QSettings::IniFormat);
    auto get = [&](const char *key) { return ini.value(QLatin1String(key)).toString(); };
    InstallationSettings s;
    s.hostedUrl = get("hosted/url");
    s.hostedAnonKey = get("hosted/anonKey");
    s.gymId = get("hosted/gymId");
    s.preferencesPassphrase = get("preferences/passphrase");
    s.localCertificatePath = get("local/certificate");
    s.localCertificateSha256 = get("local/certificateSha256");
    s.mailCertificateAuthorities = get("mail/certificateAuthorities");
    s.updatePublisher = get("updates/publisher");
    s.quorraApiKey = get("quorra/apiKey");
    s.fendraUrl = get("fendra/url");
    s.fendraMemberPassword = get("fendra/memberPassword");
    s.supportUrl = get("support/url");
    s.ftpHost = get("updater/ftpHost");
    s.ftpUser = get("updater/ftpUser");
    s.ftpPassword = get("updater/ftpPassword");
    s.cloudProject = get("updater/cloudProject");
    if (const int port = get("updater/ftpPort").toInt(); port > 0 && port < 65536) s.ftpPort = port;
    if (const QString url = get("updater/cloudUrl"); !url.isEmpty()) s.cloudUrl = url;
    return s;
}

const InstallationSettings &InstallationSettings::current() {
    auto &s = slot();
    if (!s) s = load(programPath(QStringLiteral("installation.ini")));
    return *s;
}

void InstallationSettings::setCurrent(const InstallationSettings &settings) { slot() = settings; }

void InstallationSettings::reset() { slot().reset(); }

} // namespace velmaro
