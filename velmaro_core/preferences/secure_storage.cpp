#include "velmaro_core/preferences/secure_storage.h"

#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/program_folder.h"
#include "velmaro_core/util/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmaro {

namespace {

constexpr int blockSize = 16;

QByteArray sha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Counter mode is its own inverse, so one function both encrypts and decrypts.
QByteArray aes256Ctr(const QByteArray &key, const QByteArray &iv, const QByteArray &in) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    QByteArray out(in.size() + blockSize, Qt::Uninitialized);
    int written = 0, last = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, k, v) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &written,
                          reinterpret_cast<const unsigned char *>(in.constData()),
                          int(in.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + written, &last) != 1)
        throw Exception(QStringLiteral("AES failure"));
    out.resize(written + last);
    return out;
}

QByteArray pad(QByteArray bytes) {
    const int n = blockSize - int(bytes.size() % blockSize);
    bytes.append(n, char(n));
    return bytes;
}

QByteArray unpad(QByteArray bytes) {
    const int n = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.back());
    bool valid = bytes.size() % blockSize == 0 && n >= 1 && n <= blockSize && n <= bytes.size();
    for (int i = 1; valid && i <= n; ++i)
        valid = static_cast<unsigned char>(bytes[bytes.size() - i]) == n;
    if (!valid) throw Exception(QStringLiteral("Invalid or corrupted pad block"));
    bytes.chop(n);
    return bytes;
}

QString keyText(const std::string &key) { return QString::fromStdString(key); }

} // namespace

QString storedTypeName(const StoredValue &value) {
    switch (value.index()) {
    case 1:
        return QStringLiteral("string");
    case 2:
        return QStringLiteral("int");
    case 3:
        return QStringLiteral("double");
    case 4:
        return QStringLiteral("bool");
    default:
        return {};
    }
}

QString storedText(const StoredValue &value) {
    if (const auto *s = std::get_if<QString>(&value)) return *s;
    if (const auto *i = std::get_if<int>(&value)) return QString::number(*i);
    if (const auto *d = std::get_if<double>(&value)) return json::doubleText(*d);
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

std::optional<int> parseStoredInt(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<double> parseStoredDouble(const QString &text) {
    const QString t = text.trimmed();
    // The texts our own writer gives to the values that have no digits.
    if (t == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (t == QLatin1String("Infinity")) return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-Infinity")) return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || std::isnan(d) || std::isinf(d)) return std::nullopt;
    return d;
}

bool parseStoredBool(const QString &text) { return text.toLower() == QLatin1String("true"); }

SecureStorage::SecureStorage()
    : SecureStorage(programPath(QStringLiteral(".Velmaro_Preferences.json")),
                    InstallationSettings::current().preferencesPassphrase) {}

SecureStorage::SecureStorage(QString filePath, const QString &passphrase)
    : _filePath(std::move(filePath)), _key(sha256(passphrase.toUtf8())),
      _iv(sha256(passphrase.toUtf8() + "_iv").left(blockSize)),
      _hasPassphrase(!passphrase.isEmpty()) {}

const StoredValue *SecureStorage::_find(const QString &key) const {
    for (const auto &[k, v] : _values)
        if (k == key) return &v;
    return nullptr;
}

void SecureStorage::_set(const QString &key, const StoredValue &value) {
    for (auto &[k, v] : _values) {
        if (k == key) {
            v = value;
            return;
        }
    }
    _values.emplace_back(key, value);
}

StoredValue SecureStorage::read(const QString &key) {
    _reloadFromFile();
    const StoredValue *v = _find(key);
    return v ? *v : StoredValue{};
}

bool SecureStorage::hasData(const QString &key) {
    _reloadFromFile();
    return _find(key) != nullptr;
}

QString SecureStorage::_backupPath() const { return _filePath + QStringLiteral(".bak"); }

std::optional<QByteArray> SecureStorage::_readFile(const QString &path) {
    // Opened first, asked about only when that fails: while the other program
    // renames a new file over this one, a lookup can land on the old file with
    // no link left, which QFile::exists() calls missing. Opened, that old file
    // still reads whole.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) return std::nullopt;
        throw Exception(file.errorString());
    }
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) throw Exception(file.errorString());
    return text;
}

Json SecureStorage::_parseContent(const QByteArray &text) {
    Json content = json::parse(text);
    if (!content.is_object()) throw JsonError(QStringLiteral("The file is not a JSON object"));
    return content;
}

void SecureStorage::_take(const Json &content) {
    Values fresh;
    QSet<QString> undecodable;
    for (const auto &[name, member] : content.items()) {
        if (!member.is_object()) continue;
        const QString key = keyText(name);
        try {
            fresh.emplace_back(key, _decode(name, member));
        } catch (const std::exception &e) {
            // Absent, and its stored text stays as it is in every rewrite. Said
            // once while it stays broken; the value is never shown.
            undecodable.insert(key);
            if (!_undecodable.contains(key))
                qWarning().noquote()
                    << QStringLiteral("Error reading entry \"%1\": ").arg(key) + errorText(e);
        }
    }
    _values = std::move(fresh);
    _undecodable = std::move(undecodable);
    _lastGoodContent = content;
    _hasRead = true;
}

void SecureStorage::_keepBackup(const QByteArray &text) {
    if (!_backupKnown) {
        // What is there already: no rewrite at every start.
        try {
            _backedUp = _readFile(_backupPath()).value_or(QByteArray());
        } catch (const std::exception &) {
        }
        _backupKnown = true;
    }
    if (text == _backedUp) return;
    QSaveFile file(_backupPath());
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) {
        _backedUp = text;
    } else if (!_backupWarned) {
        _backupWarned = true;
        qWarning().noquote() << QStringLiteral("Error saving the backup file: ") +
                                    file.errorString();
    }
}

bool SecureStorage::_restoreFromBackup() {
    try {
        const auto text = _readFile(_backupPath());
        if (!text || text->isEmpty()) return false;
        _take(_parseContent(*text));
        qWarning().noquote() << QStringLiteral("Preferences read from the backup file");
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error reading the backup file: ") + errorText(e);
        return false;
    }
}

void SecureStorage::_reloadFromFile() {
    try {
        const auto text = _readFile(_filePath);
        if (!text) {
            _hasRead = true; // nothing there to lose
            return;
        }
        if (text->isEmpty()) {
            _values.clear();
            _undecodable.clear();
            _hasRead = true;
            return;
        }
        _take(_parseContent(*text));
        _keepBackup(*text);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error reloading file: ") + errorText(e);
        // A program that has read nothing yet starts from the last good file.
        if (!_hasRead) _restoreFromBackup();
    }
}

StoredValue SecureStorage::_decode(const std::string &key, const Json &member) const {
    const auto value = member.find("value");
    if (value == member.end() || !value->is_string())
        throw JsonError(QStringLiteral("The value of \"%1\" is not text").arg(keyText(key)));
    const auto encrypted = member.find("encrypted");
    const bool isEncrypted =
        encrypted != member.end() && encrypted->is_boolean() && encrypted->get<bool>();
    const auto &raw = value->get_ref<const std::string &>();
    const QString text = isEncrypted ? _decrypt(raw) : QString::fromStdString(raw);

    const auto type = member.find("type");
    const std::string typeName = type == member.end() || type->is_null() ? std::string("string")
                                 : type->is_string()                     ? type->get<std::string>()
                                                                         : std::string();
    if (typeName == "int") {
        if (auto n = parseStoredInt(text)) return *n;
        throw JsonError(QStringLiteral("Invalid int in \"%1\"").arg(keyText(key)));
    }
    if (typeName == "double") {
        if (auto d = parseStoredDouble(text)) return *d;
        throw JsonError(QStringLiteral("Invalid double in \"%1\"").arg(keyText(key)));
    }
    if (typeName == "bool") return parseStoredBool(text);
    return text;
}

void SecureStorage::_requirePassphrase() const {
    if (!_hasPassphrase)
        throw Exception(QStringLiteral("No pass phrase in installation.ini: nothing is encrypted "
                                       "or decrypted"));
}

QString SecureStorage::_encrypt(const QString &text) const {
    _requirePassphrase();
    return QString::fromLatin1(aes256Ctr(_key, _iv, pad(text.toUtf8())).toBase64());
}

QString SecureStorage::_decrypt(const std::string &base64) const {
    _requirePassphrase();
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(base64),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw Exception(QStringLiteral("Invalid Base64 text"));
    return QString::fromUtf8(unpad(aes256Ctr(_key, _iv, *decoded)));
}

Json SecureStorage::_entry(const StoredValue &value, bool encrypted) const {
    const QString text = storedText(value);
    return Json{{"value", (encrypted ? _encrypt(text) : text).toStdString()},
                {"type", storedTypeName(value).toStdString()},
                {"encrypted", encrypted}};
}

std::optional<Json> SecureStorage::_contentForRewrite() {
    const auto text = _readFile(_filePath);
    if (!text) return Json::object();
    // Empty after this program read or wrote it whole: emptied on purpose.
    // Empty before that: what it held is unknown, as for a broken one.
    if (text->isEmpty()) {
        if (_lastGoodContent) return Json::object();
        return std::nullopt;
    }
    try {
        Json content = _parseContent(*text);
        _keepBackup(*text);
        return content;
    } catch (const JsonError &e) {
        qWarning().noquote() << QStringLiteral("Error parsing file content: ") + e.text();
    }
    if (_lastGoodContent) return _lastGoodContent;
    if (_restoreFromBackup()) return _lastGoodContent;
    return std::nullopt;
}

void SecureStorage::_save(const Json &content) {
    // A temporary file renamed over the old one: the other program, which reads
    // without a lock, sees the old content or the new, never half of it.
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly)) throw Exception(file.errorString());
    const std::string text = content.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw Exception(file.errorString());
    _lastGoodContent = content;
    _keepBackup(QByteArray::fromStdString(text));
}

void SecureStorage::_keepUnreadable() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = _filePath + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = _filePath + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    if (!QFile::copy(_filePath, kept))
        throw Exception(QStringLiteral("The unreadable file cannot be kept as ") + kept);
    qWarning().noquote() << QStringLiteral("Preferences file unreadable, kept as ") + kept;
}

void SecureStorage::write(const QString &key, const StoredValue &value, bool encrypt) {
    // Values not read yet would be missing from the rewrite.
    if (!_hasRead) _reloadFromFile();
    _set(key, value);
    try {
        std::optional<Json> read = _contentForRewrite();
        // Nothing of it could be read, nor of a copy: it goes aside, never lost.
        if (!read) _keepUnreadable();
        Json content = read.value_or(Json::object());
        const StoredValue *now = _find(key);
        if (now && !std::holds_alternative<std::monostate>(*now)) {
            content[key.toStdString()] = _entry(*now, encrypt);
            _undecodable.remove(key);
        }
        _save(content);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error saving to file: ") + errorText(e);
    }
}

void SecureStorage::deleteKey(const QString &key) {
    if (!_hasRead) _reloadFromFile();
    std::erase_if(_values, [&](const auto &kv) { return kv.first == key; });
    _undecodable.remove(key);
    try {
        const auto read = _contentForRewrite();
        // Nothing of the file could be read: removing one key must not drop the rest.
        if (!read) throw Exception(QStringLiteral("The file cannot be read; it is left as it is"));
        Json content = *read;
        for (auto it = content.begin(); it != content.end();) {
            const QString name = keyText(it.key());
            if (_find(name) || (_undecodable.contains(name) && name != key))
                ++it;
            else
                it = content.erase(it);
        }
        for (const auto &[k, v] : _values) {
            if (std::holds_alternative<std::monostate>(v)) continue;
            const std::string name = k.toStdString();
            const auto member = content.find(name);
            const bool encrypted = member == content.end() || !member->is_object() ||
                                   member->value("encrypted", Json()) == Json(true);
            content[name] = _entry(v, encrypted);
        }
        _save(content);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error saving to file: ") + errorText(e);
    }
}

namespace {
std::unique_ptr<SecureStorage> &globalStorage() {
    static std::unique_ptr<SecureStorage> s;
    return s;
}
} // namespace

SecureStorage &secureStorage() {
    auto &s = globalStorage();
    if (!s) s = std::make_unique<SecureStorage>();
    return *s;
}

void setSecureStorage(std::unique_ptr<SecureStorage> storage) {
    globalStorage() = std::move(storage);
}

} // namespace velmaro
