#pragma once

#include "velmaro_core/util/json.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace velmaro {

// One value of the preferences file: none, text, integer, real number or boolean.
using StoredValue = std::variant<std::monostate, QString, int, double, bool>;

// The file's type name of a value ("string", "int", "double", "bool"); empty for none.
QString storedTypeName(const StoredValue &value);

// The text form the file keeps: decimal digits, the shortest real text that reads
// back the same (100.0), "true" or "false". Empty for none.
QString storedText(const StoredValue &value);

// Converts a stored text the way the file's type names say; nullopt when it does
// not parse. Bool is true exactly for "true" in any case and never fails.
std::optional<int> parseStoredInt(const QString &text);
std::optional<double> parseStoredDouble(const QString &text);
bool parseStoredBool(const QString &text);

// The value as type T (QString, int, double or bool): itself when it has that
// type, else its text form read as T. None, or a text that does not read as T,
// gives nullopt. Holders use it when a hand-edited file stored another type.
template <typename T> std::optional<T> storedAs(const StoredValue &value) {
    if (const T *v = std::get_if<T>(&value)) return *v;
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    const QString text = storedText(value);
    if constexpr (std::is_same_v<T, QString>) {
        return text;
    } else if constexpr (std::is_same_v<T, int>) {
        return parseStoredInt(text);
    } else if constexpr (std::is_same_v<T, double>) {
        return parseStoredDouble(text);
    } else if constexpr (std::is_same_v<T, bool>) {
        return parseStoredBool(text);
    } else {
        static_assert(sizeof(T) == 0, "not a stored value type");
    }
}

// The preferences file ".Velmaro_Preferences.json" in the program folder, shared
// by the main program (reads and writes) and the entrance monitor (reads only).
// Each member is {"value", "type", "encrypted"}; encrypted values are AES-256-CTR
// over PKCS#7-padded UTF-8, in Base64, under a key and counter block derived from
// the installation's pass phrase. The file is read again before every read, so
// each program sees what the other wrote.
//
// Nothing here throws: every failure is one console line ("Error reloading file: ",
// "Error parsing file content: ", "Error saving to file: ", "Error reading
// entry ...") and the last good values stay in memory. An entry that does not
// decode is absent and kept as stored; the others are read. The last file read
// whole is kept beside it (".bak"), and a program that finds the file broken
// before it has read it once starts from that copy; without one, a change
// first copies the broken (or empty) file to ".unreadable-" and the date.
// Without a pass phrase nothing is encrypted or decrypted.
class SecureStorage {
public:
    // The program folder's file and the installation's pass phrase. Does not read.
    SecureStorage();
    SecureStorage(QString filePath, const QString &passphrase);

    const QString &filePath() const { return _filePath; }

    // Reloads, then the value under the key whatever its type (none when absent).
    StoredValue read(const QString &key);
    // Reloads, then the value when it has type T, else nullopt: an integer is not
    // returned as a real number, nor the reverse.
    template <typename T> std::optional<T> read(const QString &key) {
        const StoredValue v = read(key);
        if (const T *typed = std::get_if<T>(&v)) return *typed;
        return std::nullopt;
    }
    // Reloads, then whether the key is present.
    bool hasData(const QString &key);

    // Sets the value in memory and rewrites that one entry of the file. A value
    // that is none leaves the file's entry as it is.
    void write(const QString &key, const StoredValue &value, bool encrypt = true);
    // Removes the key from memory and the file; the other entries keep their
    // encryption.
    void deleteKey(const QString &key);

    // Takes the file's values when the whole file decodes; otherwise keeps the
    // values in memory. A missing file keeps them, an empty one clears them.
    void _reloadFromFile();

private:
    using Values = std::vector<std::pair<QString, StoredValue>>;

    const StoredValue *_find(const QString &key) const;
    void _set(const QString &key, const StoredValue &value);
    QString _backupPath() const;
    // The file's bytes; nullopt when it does not exist. Throws when unreadable.
    static std::optional<QByteArray> _readFile(const QString &path);
    static Json _parseContent(const QByteArray &text);
    // Takes the values of a file that decoded as an object, entry by entry.
    void _take(const Json &content);
    // Keeps the text of the last good file beside it, replaced atomically.
    void _keepBackup(const QByteArray &text);
    bool _restoreFromBackup();
    // The file as an object for a rewrite: empty when missing or empty; when it
    // is not a JSON object, the last good content, else the backup file's;
    // nullopt when there is none of these.
    std::optional<Json> _contentForRewrite();
    void _save(const Json &content);
    // Copies the file, which nothing could read, beside it under a dated name.
    void _keepUnreadable();
    Json _entry(const StoredValue &value, bool encrypt) const;
    StoredValue _decode(const std::string &key, const Json &member) const;
    void _requirePassphrase() const;
    QString _encrypt(const QString &text) const;
    QString _decrypt(const std::string &base64) const;

    QString _filePath;
    QByteArray _key;
    QByteArray _iv;
    bool _hasPassphrase;
    Values _values;
    // Entries of the last read that did not decode: absent from the values,
    // kept in the file as they are.
    QSet<QString> _undecodable;
    // Whether the values come from a read of the file (or of its backup).
    bool _hasRead = false;
    // So that a file someone broke is rebuilt from what it held, not dropped.
    std::optional<Json> _lastGoodContent;
    QByteArray _backedUp;
    bool _backupKnown = false;
    bool _backupWarned = false;
};

// The program's one store (each program has its own), made at first use for the
// program folder's file. `setSecureStorage` replaces it (tests, demo); holders
// built before keep the store they were given.
SecureStorage &secureStorage();
void setSecureStorage(std::unique_ptr<SecureStorage> storage);

} // namespace velmaro
