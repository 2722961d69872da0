// Every seed of the fuzz corpora and every input that once found a fault, run
// through its reader in the ordinary build: none may fault, and each reader has
// a corpus.
#include "tests/outside_input/readers.h"

#include "velmaro_core/util/errors.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> readerNames() {
    std::vector<std::string> out;
    for (const QString &name : QString::fromLatin1(FUZZ_READERS).split(u',', Qt::SkipEmptyParts))
        out.push_back(name.toStdString());
    return out;
}

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

TEST(FuzzInputs, EveryReaderHasASeedCorpusAndATarget) {
    QSet<QString> targets;
    for (const std::string &name : readerNames())
        targets.insert(QString::fromStdString(name));
    for (const auto &r : outside::readers()) {
        const QString name = QString::fromLatin1(r.name);
        EXPECT_TRUE(targets.contains(name)) << r.name << " has no fuzz target";
        EXPECT_FALSE(QDir(QStringLiteral(FUZZ_DIR "/corpus/") + name)
                         .entryList(QDir::Files | QDir::Hidden)
                         .isEmpty())
            << r.name << " has no seeds";
    }
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, NoInputFaults) {
    const auto &reader = outside::reader(GetParam());
    const QtMessageHandler before = qInstallMessageHandler(silent);
    for (const char *kind : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(FUZZ_DIR "/") + QLatin1String(kind) + u'/' +
                       QString::fromStdString(GetParam()));
        for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            try {
                reader.read(f.readAll());
            } catch (const velmaro::Exception &) {
                // refused: the reader's answer to a bad input
            } catch (const std::exception &e) {
                ADD_FAILURE() << kind << "/" << file.toStdString() << ": " << e.what();
            }
        }
    }
    qInstallMessageHandler(before);
}

INSTANTIATE_TEST_SUITE_P(Readers, Replay, ::testing::ValuesIn(readerNames()),
                         [](const auto &row) { return row.param; });

} // namespace
