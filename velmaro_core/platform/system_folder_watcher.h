#pragma once

#include "velmaro_core/platform/folder_watcher.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QStringList>
#include <QTimer>

namespace velmaro {

// A folder watcher on QFileSystemWatcher. The folder itself and each file in
// it are watched (a folder watch alone does not see writes to its files on
// every system), and so is the nearest existing folder above it, which is how
// a deleted folder is noticed when it comes back.
class SystemFolderWatcher : public FolderWatcher {
    Q_OBJECT
public:
    SystemFolderWatcher(const QString &folder, std::chrono::milliseconds settle,
                        QObject *parent = nullptr);

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Seen &) const = default;
    };

    void _onFolderChanged();
    void _onFileChanged(const QString &path);
    // Watches what is there now and queues every added or modified file.
    void _rescan();
    void _watchAncestor();
    void _queue(const QString &path);
    void _flush();

    QString _folder;
    QFileSystemWatcher _watcher;
    QString _ancestor;
    QHash<QString, Seen> _seen;
    QStringList _pending;
    QTimer _settle;
};

} // namespace velmaro
