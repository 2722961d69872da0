#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace velmaro {

// Reports the files added to or modified in one folder for as long as it
// lives; removals are not reported. The folder may be missing, or be deleted
// and created again: the files of a new folder are reported as added.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The absolute path of a file that was added or modified.
    void fileChanged(const QString &path);
};

// Makes the watcher of a folder. Services take one so that tests can hand
// them a watcher that they drive by hand.
using FolderWatcherFactory = std::function<std::unique_ptr<FolderWatcher>(const QString &folder)>;

// Watchers of the real file system. A burst of writes to one file within
// `settle` is reported once, after it, so that a file is not read between
// its truncation and its new content.
FolderWatcherFactory
systemFolderWatchers(std::chrono::milliseconds settle = std::chrono::milliseconds(50));

} // namespace velmaro
