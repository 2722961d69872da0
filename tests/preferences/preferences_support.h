#pragma once

#include "tests/support/console_capture.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace prefs_test {

// Eleven characters, like the pass phrases of the shipped installations.
inline const QString passphrase = QStringLiteral("Gy7!pAlX2q#");

// The reference cipher is the openssl command, with key and vector derived by
// `openssl dgst`: nothing of the code under test.
QByteArray runOpenssl(const QStringList &args, const QByteArray &input = {});
QString referenceKeyHex();
QString referenceIvHex();
// Base64 of the AES-256-CTR encryption of the exact bytes given (no padding added).
QString opensslEncrypt(const QByteArray &bytes);
QByteArray opensslDecrypt(const QString &base64);
QByteArray pkcs7(QByteArray bytes);

// Readable form of a preferences file: every encrypted entry's value is written
// "enc:" followed by its clear text. `sealed` makes the real content from it,
// `readable` the readable form from a real one (failing the test when an
// encrypted value does not decrypt to well-padded UTF-8).
velmaro::Json sealed(const velmaro::Json &readableContent);
velmaro::Json readable(const velmaro::Json &content);

// A throw-away folder holding the preferences file of one test.
class PreferencesFolder {
public:
    PreferencesFolder();
    QString folder() const { return _dir.path(); }
    QString filePath() const;
    std::unique_ptr<velmaro::SecureStorage> storage() const;

    bool exists() const;
    QByteArray raw() const;
    void writeRaw(const QByteArray &bytes) const;
    // Writes a readable form (see above), compact.
    void writeReadable(const std::string &readableJson) const;
    velmaro::Json readableContent() const;
    void remove() const;

private:
    QTemporaryDir _dir;
};

using testsupport::ConsoleCapture;

} // namespace prefs_test
