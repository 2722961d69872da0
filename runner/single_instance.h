#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace runner {

// One running copy of a program per program folder and user. A second start
// finds the first through a local socket, asks it to come forward and ends;
// the first listens for as long as it runs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's name for a program in a program folder.
    static QString keyFor(const QString &program, const QString &programFolder);

    // Takes the program's place: true when this is the only copy, which then
    // listens for later starts; false when another copy runs and was asked to
    // come forward.
    bool claim();

signals:
    // A later start asked this copy to come forward.
    void forwardRequested();

private:
    bool _handOver();
    bool _listen();

    QString _key;
    // Two starts at once must not both find nobody and both listen.
    QLockFile _lock;
    std::unique_ptr<QLocalServer> _server;
};

} // namespace runner
