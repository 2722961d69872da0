#include "tests/preferences/preferences_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace prefs_test {

using velmaro::Json;

QByteArray runOpenssl(const QStringList &args, const QByteArray &input) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted()) throw std::runtime_error("openssl does not start");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

namespace {
QString digestHex(const QByteArray &input) {
    // "SHA2-256(stdin)= <hex>" or "(stdin)= <hex>"
    const QByteArray out = runOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha256")}, input);
    return QString::fromLatin1(out.mid(out.lastIndexOf(' ') + 1).trimmed());
}
} // namespace

QString referenceKeyHex() {
    static const QString hex = digestHex(passphrase.toUtf8());
    return hex;
}

QString referenceIvHex() {
    static const QString hex = digestHex(passphrase.toUtf8() + "_iv").left(32);
    return hex;
}

QString opensslEncrypt(const QByteArray &bytes) {
    return QString::fromLatin1(
        runOpenssl({QStringLiteral("enc"), QStringLiteral("-aes-256-ctr"), QStringLiteral("-K"),
                    referenceKeyHex(), QStringLiteral("-iv"), referenceIvHex(),
                    QStringLiteral("-base64"), QStringLiteral("-A")},
                   bytes)
            .trimmed());
}

QByteArray opensslDecrypt(const QString &base64) {
    return runOpenssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-ctr"),
                       QStringLiteral("-K"), referenceKeyHex(), QStringLiteral("-iv"),
                       referenceIvHex(), QStringLiteral("-base64"), QStringLiteral("-A")},
                      base64.toLatin1() + "\n");
}

QByteArray pkcs7(QByteArray bytes) {
    const int n = 16 - int(bytes.size() % 16);
    bytes.append(n, char(n));
    return bytes;
}

namespace {
bool isEncrypted(const Json &member) {
    return member.is_object() && member.contains("encrypted") && member["encrypted"] == true &&
           member.contains("value") && member["value"].is_string();
}
} // namespace

Json sealed(const Json &content) {
    Json out = content;
    for (auto &[key, member] : out.items()) {
        if (!isEncrypted(member)) continue;
        const std::string v = member["value"].get<std::string>();
        if (v.rfind("enc:", 0) != 0) continue;
        member["value"] =
            opensslEncrypt(pkcs7(QByteArray::fromStdString(v.substr(4)))).toStdString();
    }
    return out;
}

Json readable(const Json &content) {
    Json out = content;
    for (auto &[key, member] : out.items()) {
        if (!isEncrypted(member)) continue;
        const QByteArray padded =
            opensslDecrypt(QString::fromStdString(member["value"].get<std::string>()));
        const int n = padded.isEmpty() ? 0 : padded.back();
        EXPECT_TRUE(n >= 1 && n <= 16 && padded.size() % 16 == 0 &&
                    padded.endsWith(QByteArray(n, char(n))))
            << key << " is not padded";
        member["value"] = "enc:" + padded.left(padded.size() - n).toStdString();
    }
    return out;
}

PreferencesFolder::PreferencesFolder() {
    if (!_dir.isValid()) throw std::runtime_error("no temporary folder");
}

QString PreferencesFolder::filePath() const {
    return _dir.filePath(QStringLiteral(".Velmaro_Preferences.json"));
}

std::unique_ptr<velmaro::SecureStorage> PreferencesFolder::storage() const {
    return std::make_unique<velmaro::SecureStorage>(filePath(), passphrase);
}

bool PreferencesFolder::exists() const { return QFile::exists(filePath()); }

QByteArray PreferencesFolder::raw() const {
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void PreferencesFolder::writeRaw(const QByteArray &bytes) const {
    QFile f(filePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the preferences file");
}

void PreferencesFolder::writeReadable(const std::string &readableJson) const {
    writeRaw(QByteArray::fromStdString(sealed(Json::parse(readableJson)).dump()));
}

Json PreferencesFolder::readableContent() const {
    return readable(Json::parse(raw().toStdString()));
}

void PreferencesFolder::remove() const { QFile::remove(filePath()); }

} // namespace prefs_test
