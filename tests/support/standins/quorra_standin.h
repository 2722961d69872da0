#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <vector>

namespace testsupport {

// A program folder of its own with the sending program's stand-in installed
// where the real one goes ("quorra/api/quorra.exe"), playing the steps a
// test gives it.
class QuorraStandin {
public:
    QuorraStandin();

    bool isValid() const { return _installed; }
    // The program folder and the folder the sending program is installed in.
    QString programFolder() const { return _root.path(); }
    QString baseFolder() const { return _root.filePath(QStringLiteral("quorra")); }
    QString apiFolder() const { return _root.filePath(QStringLiteral("quorra/api")); }
    QString outputFile(const QString &name) const;

    // The steps of the next starts (see standin_quorra.cpp); none given, it
    // plays its demo batch.
    void script(const nlohmann::json &steps);
    // Lets a {"waitFor": name} step go on.
    void release(const QString &name);

    // What each start received, oldest first: {"arguments", "workingFolder", "phones"}.
    std::vector<nlohmann::json> starts() const;

private:
    QTemporaryDir _root;
    bool _installed = false;
};

} // namespace testsupport
