#pragma once

#include "velmaro_core/platform/folder_watcher.h"
#include "velmaro_core/services/quorra_api_event.h"

#include <QObject>

#include <memory>

namespace velmaro {

// One watch of the sending program's output folder: each relevant file
// change updates one field of the watch's record and emits the record. The
// watch lasts as long as this object.
class QuorraEventStream : public QObject {
    Q_OBJECT
public:
    QuorraEventStream(QString outputFolder, std::unique_ptr<FolderWatcher> watcher,
                      QObject *parent = nullptr);
    ~QuorraEventStream() override;

    const QuorraApiEvent &last() const { return _event; }

    // Handles one added or modified file of the output folder.
    void handle(const QString &path);

signals:
    // Just before the event that a status file gave, with what it said.
    void statusRead(velmaro::QuorraApiStatus status);
    void event(const velmaro::QuorraApiEvent &event);

private:
    bool _handleOrThrow(const QString &path);

    QString _outputFolder;
    std::unique_ptr<FolderWatcher> _watcher;
    QuorraApiEvent _event;
};

} // namespace velmaro
