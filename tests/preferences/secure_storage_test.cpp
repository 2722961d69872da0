#include "tests/preferences/preferences_support.h"

#include "velmaro_core/preferences/secure_storage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

using namespace velmaro;
using namespace prefs_test;

namespace {

const QString localIP = QStringLiteral("localIP");
const QString localPORT = QStringLiteral("localPORT");

// --- Known answers against the openssl command -----------------------------

struct KnownText {
    const char *name;
    QString text;
};

void PrintTo(const KnownText &k, std::ostream *os) { *os << k.name; }

class KnownAnswer : public ::testing::TestWithParam<KnownText> {
protected:
    PreferencesFolder folder;
};

TEST_P(KnownAnswer, ReadsWhatOpensslEncrypted) {
    const QString base64 = opensslEncrypt(pkcs7(GetParam().text.toUtf8()));
    folder.writeRaw(QByteArray::fromStdString(Json{
        {"localIP", {{"value", base64.toStdString()}, {"type", "string"}, {"encrypted", true}}}}
                                                  .dump()));
    EXPECT_EQ(folder.storage()->read<QString>(localIP), GetParam().text);
}

TEST_P(KnownAnswer, OpensslDecryptsWhatItWrote) {
    folder.storage()->write(localIP, GetParam().text, true);
    const Json entry = Json::parse(folder.raw().toStdString())["localIP"];
    ASSERT_EQ(entry["encrypted"], true);
    const QByteArray padded =
        opensslDecrypt(QString::fromStdString(entry["value"].get<std::string>()));
    EXPECT_EQ(padded, pkcs7(GetParam().text.toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KnownAnswer,
    ::testing::Values(KnownText{"address", QStringLiteral("127.0.0.1")},
                      KnownText{"empty_text_is_one_block_of_filling", QString()},
                      KnownText{"exactly_one_block", QStringLiteral("0123456789abcdef")},
                      // Several blocks: the counter block has to advance.
                      KnownText{"several_blocks_of_utf8",
                                QStringLiteral("Benvenuti in palestra, città aperta ✓ 💪 "
                                               "C:\\Program Files\\Velmaro\\backups")}),
    [](const auto &row) { return std::string(row.param.name); });

// --- The file's rules, one row per case ------------------------------------

enum class Want { any, text, integer, real, boolean };

struct Read {
    QString key;
    Want want;
    StoredValue expected;
};

struct StorageCase {
    const char *name;
    // The file before, in readable form ("enc:" values are sealed); nullopt: no file.
    std::optional<std::string> before;
    std::function<void(SecureStorage &, const PreferencesFolder &)> act;
    std::vector<Read> reads;
    // The file after, in readable form; nullopt: not looked at.
    std::optional<std::string> after;
    // Prefixes of the console lines expected, in order.
    std::vector<QString> messages;
};

void PrintTo(const StorageCase &c, std::ostream *os) { *os << c.name; }

StoredValue readAs(SecureStorage &s, const Read &r) {
    switch (r.want) {
    case Want::any:
        return s.read(r.key);
    case Want::text:
        if (auto v = s.read<QString>(r.key)) return *v;
        return {};
    case Want::integer:
        if (auto v = s.read<int>(r.key)) return *v;
        return {};
    case Want::real:
        if (auto v = s.read<double>(r.key)) return *v;
        return {};
    case Want::boolean:
        if (auto v = s.read<bool>(r.key)) return *v;
        return {};
    }
    return {};
}

std::string shown(const StoredValue &v) {
    if (std::holds_alternative<std::monostate>(v)) return "none";
    return (storedTypeName(v) + QStringLiteral(" ") + storedText(v)).toStdString();
}

auto writeValue(QString key, StoredValue v, bool encrypt) {
    return [=](SecureStorage &s, const PreferencesFolder &) { s.write(key, v, encrypt); };
}

auto reloadThen(std::function<void(SecureStorage &, const PreferencesFolder &)> then) {
    return [=](SecureStorage &s, const PreferencesFolder &f) {
        s._reloadFromFile();
        then(s, f);
    };
}

const auto nothing = [](SecureStorage &, const PreferencesFolder &) {};

// A sealed block whose last byte is 0: decrypts fine, but is not PKCS#7 filling.
std::string badFilling() {
    return opensslEncrypt(QByteArray("0123456789abcde") + char(0)).toStdString();
}

class StorageRules : public ::testing::TestWithParam<StorageCase> {
protected:
    PreferencesFolder folder;
};

TEST_P(StorageRules, Case) {
    const StorageCase &c = GetParam();
    if (c.before) folder.writeReadable(*c.before);
    auto storage = folder.storage();
    ConsoleCapture console;
    c.act(*storage, folder);
    for (const Read &r : c.reads)
        EXPECT_EQ(shown(readAs(*storage, r)), shown(r.expected)) << r.key.toStdString();
    if (c.after) {
        const QByteArray raw = folder.raw();
        const Json content = Json::parse(raw.toStdString());
        EXPECT_EQ(raw.toStdString(), content.dump()) << "written compact";
        EXPECT_EQ(readable(content), Json::parse(*c.after));
    }
    const QStringList messages = console.messages();
    ASSERT_EQ(size_t(messages.size()), c.messages.size()) << messages.join(u'\n').toStdString();
    for (size_t i = 0; i < c.messages.size(); ++i)
        EXPECT_TRUE(messages[qsizetype(i)].startsWith(c.messages[i]))
            << messages[qsizetype(i)].toStdString();
}

const std::string storedAddress =
    R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true}})";

INSTANTIATE_TEST_SUITE_P(
    Rules, StorageRules,
    ::testing::Values(
        StorageCase{"text_encrypted",
                    std::nullopt,
                    writeValue(localIP, QStringLiteral("127.0.0.1"), true),
                    {{localIP, Want::any, QStringLiteral("127.0.0.1")}},
                    R"({"localIP":{"value":"enc:127.0.0.1","type":"string","encrypted":true}})",
                    {}},
        StorageCase{"integer_plain_is_no_real",
                    std::nullopt,
                    writeValue(localPORT, 3000, false),
                    {{localPORT, Want::integer, 3000}, {localPORT, Want::real, {}}},
                    R"({"localPORT":{"value":"3000","type":"int","encrypted":false}})",
                    {}},
        StorageCase{"whole_real_keeps_its_point",
                    std::nullopt,
                    writeValue(QStringLiteral("soundAlertsVolume"), 100.0, false),
                    {{QStringLiteral("soundAlertsVolume"), Want::real, 100.0},
                     {QStringLiteral("soundAlertsVolume"), Want::integer, {}}},
                    R"({"soundAlertsVolume":{"value":"100.0","type":"double","encrypted":false}})",
                    {}},
        StorageCase{"encrypted_integer_and_bool",
                    std::nullopt,
                    [](SecureStorage &s, const PreferencesFolder &) {
                        s.write(localPORT, 3001);
                        s.write(QStringLiteral("showWatch"), false);
                    },
                    {{localPORT, Want::any, 3001}, {QStringLiteral("showWatch"), Want::any, false}},
                    R"({"localPORT":{"value":"enc:3001","type":"int","encrypted":true},
                        "showWatch":{"value":"enc:false","type":"bool","encrypted":true}})",
                    {}},
        StorageCase{"bool_text_in_any_case",
                    R"({"a":{"value":"True","type":"bool","encrypted":false},
                        "b":{"value":"yes","type":"bool","encrypted":false},
                        "c":{"value":"enc:TRUE","type":"bool","encrypted":true},
                        "d":{"value":"true","type":"bool","encrypted":false}})",
                    nothing,
                    {{QStringLiteral("a"), Want::boolean, true},
                     {QStringLiteral("b"), Want::boolean, false},
                     {QStringLiteral("c"), Want::boolean, true},
                     {QStringLiteral("d"), Want::text, {}}},
                    std::nullopt,
                    {}},
        // A port typed by hand with a leading zero is still that port.
        StorageCase{"integer_texts_read_in_base_ten",
                    R"({"a":{"value":"03000","type":"int","encrypted":false},
                        "b":{"value":"0800","type":"int","encrypted":false},
                        "c":{"value":"0x10","type":"int","encrypted":false}})",
                    nothing,
                    {{QStringLiteral("a"), Want::integer, 3000},
                     {QStringLiteral("b"), Want::integer, 800},
                     {QStringLiteral("c"), Want::integer, {}}},
                    std::nullopt,
                    {QStringLiteral("Error reading entry \"c\"")}},
        StorageCase{"writing_none_leaves_the_entry",
                    storedAddress,
                    reloadThen([](SecureStorage &s, const PreferencesFolder &) {
                        s.write(localIP, StoredValue{});
                    }),
                    {{localIP, Want::any, QStringLiteral("10.0.0.1")}},
                    storedAddress,
                    {}},
        StorageCase{"missing_or_unknown_type_reads_as_text",
                    R"({"a":{"value":"42","encrypted":false},
                        "b":{"value":"enc:x","type":"date","encrypted":true},
                        "c":{"value":"7","type":null,"encrypted":false}})",
                    nothing,
                    {{QStringLiteral("a"), Want::any, QStringLiteral("42")},
                     {QStringLiteral("b"), Want::any, QStringLiteral("x")},
                     {QStringLiteral("c"), Want::text, QStringLiteral("7")}},
                    std::nullopt,
                    {}},
        StorageCase{
            "member_that_is_no_object_is_ignored_and_survives_a_write",
            R"({"n":5,"localIP":{"value":"1.2.3.4","type":"string","encrypted":false},
                        "list":[1,"a"]})",
            writeValue(localPORT, 3001, true),
            {{QStringLiteral("n"), Want::any, {}}, {localIP, Want::any, QStringLiteral("1.2.3.4")}},
            R"({"n":5,"localIP":{"value":"1.2.3.4","type":"string","encrypted":false},
                        "list":[1,"a"],
                        "localPORT":{"value":"enc:3001","type":"int","encrypted":true}})",
            {}},
        StorageCase{"rewrite_keeps_member_order_and_replaces_in_place",
                    R"({"a":{"value":"1","type":"int","encrypted":false},
                        "localIP":{"value":"enc:1.1.1.1","type":"string","encrypted":true},
                        "z":{"value":"2","type":"int","encrypted":false}})",
                    writeValue(localIP, QStringLiteral("2.2.2.2"), false),
                    {},
                    R"({"a":{"value":"1","type":"int","encrypted":false},
                        "localIP":{"value":"2.2.2.2","type":"string","encrypted":false},
                        "z":{"value":"2","type":"int","encrypted":false}})",
                    {}},
        StorageCase{
            "delete_keeps_every_other_entry_as_it_was_stored",
            R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true},
                        "brightness":{"value":"dark","type":"string","encrypted":false},
                        "passwordSyncInApp":{"value":"enc:s3grEto è","type":"string","encrypted":true},
                        "localPORT":{"value":"enc:3001","type":"int","encrypted":true}})",
            reloadThen([](SecureStorage &s, const PreferencesFolder &) { s.deleteKey(localIP); }),
            {{localIP, Want::any, {}}, {localPORT, Want::any, 3001}},
            R"({"brightness":{"value":"dark","type":"string","encrypted":false},
                        "passwordSyncInApp":{"value":"enc:s3grEto è","type":"string","encrypted":true},
                        "localPORT":{"value":"enc:3001","type":"int","encrypted":true}})",
            {}},
        StorageCase{"delete_drops_members_it_does_not_hold_and_encrypts_new_ones",
                    R"({"a":{"value":"1","type":"int","encrypted":false},
                        "b":{"value":"x","type":"string","encrypted":false}})",
                    reloadThen([](SecureStorage &s, const PreferencesFolder &f) {
                        f.writeReadable(R"({"a":{"value":"1","type":"int","encrypted":false},
                                            "n":5})");
                        s.deleteKey(QStringLiteral("a"));
                    }),
                    {},
                    R"({"b":{"value":"enc:x","type":"string","encrypted":true}})",
                    {}},
        StorageCase{"file_that_is_no_json_keeps_the_values_read_before",
                    storedAddress,
                    reloadThen([](SecureStorage &, const PreferencesFolder &f) {
                        f.writeRaw(R"({"localIP":{"value":)");
                    }),
                    {{localIP, Want::any, QStringLiteral("10.0.0.1")}},
                    std::nullopt,
                    {QStringLiteral("Error reloading file: ")}},
        StorageCase{
            "json_that_is_no_object_keeps_the_values_read_before",
            storedAddress,
            reloadThen([](SecureStorage &, const PreferencesFolder &f) { f.writeRaw("[1,2]"); }),
            {{localIP, Want::any, QStringLiteral("10.0.0.1")}},
            std::nullopt,
            {QStringLiteral("Error reloading file: ")}},
        StorageCase{
            "one_bad_entry_is_absent_and_the_others_are_read",
            storedAddress,
            reloadThen([](SecureStorage &, const PreferencesFolder &f) {
                f.writeRaw(QByteArray::fromStdString(Json{
                    {"localIP", {{"value", badFilling()}, {"type", "string"}, {"encrypted", true}}},
                    {"localPORT", {{"value", "3001"}, {"type", "int"}, {"encrypted", false}}}}
                                                         .dump()));
            }),
            {{localIP, Want::any, {}}, {localPORT, Want::integer, 3001}},
            std::nullopt,
            {QStringLiteral("Error reading entry \"localIP\": ")}},
        StorageCase{
            "each_undecodable_value_is_named_once",
            std::nullopt,
            [](SecureStorage &s, const PreferencesFolder &f) {
                const Json entries[] = {
                    {{"value", badFilling()}, {"type", "string"}, {"encrypted", true}},
                    {{"value", "###"}, {"type", "string"}, {"encrypted", true}},
                    {{"value", "1.5"}, {"type", "int"}, {"encrypted", false}},
                    {{"value", "abc"}, {"type", "double"}, {"encrypted", false}},
                    {{"value", 3}, {"type", "int"}, {"encrypted", false}},
                    {{"type", "string"}, {"encrypted", false}},
                };
                Json content = Json::object();
                for (size_t i = 0; i < std::size(entries); ++i)
                    content["k" + std::to_string(i)] = entries[i];
                content["good"] = {{"value", "1"}, {"type", "int"}, {"encrypted", false}};
                f.writeRaw(QByteArray::fromStdString(content.dump()));
                s._reloadFromFile();
                s._reloadFromFile(); // said once while it stays broken
            },
            {{QStringLiteral("good"), Want::integer, 1}, {QStringLiteral("k0"), Want::any, {}}},
            std::nullopt,
            {QStringLiteral("Error reading entry \"k0\": "),
             QStringLiteral("Error reading entry \"k1\": "),
             QStringLiteral("Error reading entry \"k2\": "),
             QStringLiteral("Error reading entry \"k3\": "),
             QStringLiteral("Error reading entry \"k4\": "),
             QStringLiteral("Error reading entry \"k5\": ")}},
        // A store that has not read yet must not drop what the file holds.
        StorageCase{"delete_before_any_read_keeps_the_others",
                    R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true},
                        "localPORT":{"value":"enc:3001","type":"int","encrypted":true}})",
                    [](SecureStorage &s, const PreferencesFolder &) { s.deleteKey(localPORT); },
                    {{localIP, Want::any, QStringLiteral("10.0.0.1")}},
                    storedAddress,
                    {}},
        StorageCase{"write_before_any_read_keeps_the_others",
                    storedAddress,
                    writeValue(localPORT, 3001, false),
                    {},
                    R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true},
                        "localPORT":{"value":"3001","type":"int","encrypted":false}})",
                    {}},
        StorageCase{"empty_file_clears_the_values",
                    storedAddress,
                    reloadThen([](SecureStorage &, const PreferencesFolder &f) { f.writeRaw(""); }),
                    {{localIP, Want::any, {}}},
                    std::nullopt,
                    {}},
        StorageCase{"missing_file_keeps_the_values",
                    storedAddress,
                    reloadThen([](SecureStorage &, const PreferencesFolder &f) { f.remove(); }),
                    {{localIP, Want::any, QStringLiteral("10.0.0.1")}},
                    std::nullopt,
                    {}},
        StorageCase{"write_that_cannot_reach_the_file_keeps_the_value_in_memory",
                    storedAddress,
                    reloadThen([](SecureStorage &s, const PreferencesFolder &f) {
                        QDir(f.folder()).removeRecursively();
                        s.write(localIP, QStringLiteral("10.0.0.9"));
                    }),
                    {{localIP, Want::any, QStringLiteral("10.0.0.9")}},
                    std::nullopt,
                    {QStringLiteral("Error saving to file: ")}}),
    [](const auto &row) { return std::string(row.param.name); });

// --- A file someone broke is rebuilt, not emptied --------------------------

struct RebuildCase {
    const char *name;
    std::function<void(SecureStorage &)> change;
    std::string after;
};

void PrintTo(const RebuildCase &c, std::ostream *os) { *os << c.name; }

class CorruptedFile : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(CorruptedFile, ChangeKeepsEveryOtherEntry) {
    PreferencesFolder folder;
    folder.writeReadable(R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true},
                             "n":5,
                             "brightness":{"value":"dark","type":"string","encrypted":false},
                             "mailServerPassword":{"value":"enc:pw","type":"string","encrypted":true}})");
    auto storage = folder.storage();
    storage->_reloadFromFile();
    folder.writeRaw("{\"localIP\":{\"va");
    ConsoleCapture console;
    GetParam().change(*storage);
    EXPECT_EQ(folder.readableContent(), Json::parse(GetParam().after));
    ASSERT_EQ(console.messages().size(), 1);
    EXPECT_TRUE(console.messages()[0].startsWith(QStringLiteral("Error parsing file content: ")));
    // And a second program reads it whole.
    EXPECT_EQ(folder.storage()->read(QStringLiteral("brightness")),
              StoredValue(QStringLiteral("dark")));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CorruptedFile,
    ::testing::Values(
        RebuildCase{"write", [](SecureStorage &s) { s.write(QStringLiteral("localPORT"), 3001); },
                    R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true},
                        "n":5,
                        "brightness":{"value":"dark","type":"string","encrypted":false},
                        "mailServerPassword":{"value":"enc:pw","type":"string","encrypted":true},
                        "localPORT":{"value":"enc:3001","type":"int","encrypted":true}})"},
        RebuildCase{"delete", [](SecureStorage &s) { s.deleteKey(localIP); },
                    R"({"brightness":{"value":"dark","type":"string","encrypted":false},
                        "mailServerPassword":{"value":"enc:pw","type":"string","encrypted":true}})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SecureStorage, NeverWritesThePassPhraseOrTheClearText) {
    PreferencesFolder folder;
    folder.storage()->write(QStringLiteral("mailServerPassword"), QStringLiteral("segreto-lungo"));
    const QByteArray raw = folder.raw();
    EXPECT_FALSE(raw.contains("segreto")) << raw.toStdString();
    EXPECT_FALSE(raw.contains(passphrase.toUtf8()));
    EXPECT_EQ(QDir(folder.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral(".Velmaro_Preferences.json"),
                           QStringLiteral(".Velmaro_Preferences.json.bak")}))
        << "no temporary file left beside it";
    QFile backup(folder.filePath() + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_FALSE(backup.readAll().contains("segreto"));
}

// --- Entries that do not decode, a file broken before the first read -----

TEST(SecureStorage, RewritesKeepAnUndecodableEntryAsItWasStored) {
    PreferencesFolder folder;
    const Json broken = {{"value", badFilling()}, {"type", "string"}, {"encrypted", true}};
    folder.writeRaw(QByteArray::fromStdString(
        Json{{"localIP", broken},
             {"brightness", {{"value", "dark"}, {"type", "string"}, {"encrypted", false}}}}
            .dump()));
    auto storage = folder.storage();
    ConsoleCapture console;
    storage->write(localPORT, 3001, false);
    storage->deleteKey(QStringLiteral("brightness"));
    const Json after = Json::parse(folder.raw().toStdString());
    EXPECT_EQ(after["localIP"], broken);
    EXPECT_EQ(after["localPORT"]["value"], "3001");
    EXPECT_FALSE(after.contains("brightness"));
    for (const QString &line : console.messages())
        EXPECT_FALSE(line.contains(QString::fromStdString(badFilling()))) << "never its value";
}

struct BrokenAtStart {
    const char *name;
    QByteArray content;
};

void PrintTo(const BrokenAtStart &c, std::ostream *os) { *os << c.name; }

class FileBrokenAtStart : public ::testing::TestWithParam<BrokenAtStart> {};

// The desk program wrote and read the file; then it was broken. The next
// program to start reads the last good copy and keeps it in its next change.
TEST_P(FileBrokenAtStart, NextProgramStartsFromTheLastGoodFile) {
    PreferencesFolder folder;
    {
        auto first = folder.storage();
        first->write(localIP, QStringLiteral("10.0.0.1"));
        first->write(localPORT, 3001);
        ASSERT_EQ(first->read<int>(localPORT), 3001);
    }
    folder.writeRaw(GetParam().content);
    ConsoleCapture console;
    auto next = folder.storage();
    EXPECT_EQ(next->read<QString>(localIP), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(next->read<int>(localPORT), 3001);
    next->write(QStringLiteral("brightness"), QStringLiteral("dark"), false);
    EXPECT_EQ(folder.readableContent(),
              Json::parse(R"({"localIP":{"value":"enc:10.0.0.1","type":"string","encrypted":true},
                             "localPORT":{"value":"enc:3001","type":"int","encrypted":true},
                             "brightness":{"value":"dark","type":"string","encrypted":false}})"));
}

INSTANTIATE_TEST_SUITE_P(Files, FileBrokenAtStart,
                         ::testing::Values(BrokenAtStart{"truncated", "{\"localIP\":{\"val"},
                                           BrokenAtStart{"json_array", "[1,2]"},
                                           BrokenAtStart{"not_json", "\x01\x02garbage"}),
                         [](const auto &row) { return std::string(row.param.name); });

// A program that never read the file finds it broken or empty, with no copy
// beside it: what the file holds is unknown, so it is kept, not replaced.
class FileUnreadableWithoutBackup : public ::testing::TestWithParam<BrokenAtStart> {};

TEST_P(FileUnreadableWithoutBackup, AChangeKeepsTheFileBesideTheNewOne) {
    PreferencesFolder folder;
    folder.writeRaw(GetParam().content);
    ConsoleCapture console;
    folder.storage()->write(QStringLiteral("brightness"), QStringLiteral("dark"), false);

    EXPECT_EQ(folder.readableContent(),
              Json::parse(R"({"brightness":{"value":"dark","type":"string","encrypted":false}})"));
    const QStringList kept =
        QDir(folder.folder())
            .entryList({QStringLiteral(".Velmaro_Preferences.json.unreadable-*")},
                       QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1)
        << QDir(folder.folder()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\.unreadable-\d{8}-\d{6}$)"))
                    .match(kept[0])
                    .hasMatch())
        << kept[0].toStdString();
    QFile copy(QDir(folder.folder()).filePath(kept[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), GetParam().content);
    EXPECT_TRUE(
        console.messages().contains(QStringLiteral("Preferences file unreadable, kept as ") +
                                    QDir(folder.folder()).filePath(kept[0])))
        << console.messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, FileUnreadableWithoutBackup,
                         ::testing::Values(BrokenAtStart{"truncated", "{\"localIP\":{\"val"},
                                           BrokenAtStart{"not_json", "\x01\x02garbage"},
                                           BrokenAtStart{"empty", ""}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SecureStorage, DeleteOnAFileItCannotReadLeavesIt) {
    PreferencesFolder folder;
    folder.writeRaw("{\"localIP\":{\"val");
    ConsoleCapture console;
    folder.storage()->deleteKey(localIP);
    EXPECT_EQ(folder.raw(), QByteArray("{\"localIP\":{\"val"));
    ASSERT_FALSE(console.messages().isEmpty());
    EXPECT_TRUE(console.messages().back().startsWith(QStringLiteral("Error saving to file: ")));
}

TEST(SecureStorage, WithoutAPassPhraseNothingIsEncryptedOrDecrypted) {
    PreferencesFolder folder;
    folder.writeReadable(storedAddress);
    SecureStorage storage(folder.filePath(), QString());
    ConsoleCapture console;
    EXPECT_EQ(storage.read(localIP), StoredValue{}) << "decrypted with an empty pass phrase";
    storage.write(QStringLiteral("mailServerPassword"), QStringLiteral("segreto"), true);
    storage.write(localPORT, 3001, false);
    const Json after = Json::parse(folder.raw().toStdString());
    EXPECT_FALSE(after.contains("mailServerPassword"));
    EXPECT_EQ(after["localPORT"]["value"], "3001");
    EXPECT_EQ(readable(Json{{"localIP", after["localIP"]}}), Json::parse(storedAddress))
        << "the encrypted entry stays as stored";
    EXPECT_TRUE(console.messages().join(u'\n').contains(QStringLiteral("Error saving to file: ")));
}

} // namespace
