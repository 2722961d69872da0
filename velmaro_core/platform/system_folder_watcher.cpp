#include "velmaro_core/platform/system_folder_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace velmaro {

SystemFolderWatcher::SystemFolderWatcher(const QString &folder, std::chrono::milliseconds settle,
                                         QObject *parent)
    : FolderWatcher(parent), _folder(QDir::cleanPath(QDir(folder).absolutePath())) {
    _settle.setSingleShot(true);
    _settle.setInterval(settle);
    connect(&_settle, &QTimer::timeout, this, &SystemFolderWatcher::_flush);
    connect(&_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SystemFolderWatcher::_onFolderChanged);
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this,
            &SystemFolderWatcher::_onFileChanged);
    // What is in the folder now is the starting point, not a change.
    _rescan();
    _pending.clear();
}

void SystemFolderWatcher::_onFolderChanged() { _rescan(); }

void SystemFolderWatcher::_onFileChanged(const QString &path) {
    // A file replaced by a rename loses its watch: the rescan adds it again.
    if (QFileInfo::exists(path)) _queue(path);
    _rescan();
}

void SystemFolderWatcher::_rescan() {
    const QFileInfo folderInfo(_folder);
    if (!folderInfo.isDir()) {
        _seen.clear();
        _watchAncestor();
        return;
    }
    if (!_watcher.directories().contains(_folder)) {
        // Watched for the first time, or created again since: everything in
        // it is new.
        _seen.clear();
        _watcher.addPath(_folder);
    }
    _watchAncestor();

    QHash<QString, Seen> now;
    const QFileInfoList entries =
        QDir(_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QStringList unwatched;
    const QStringList watchedFiles = _watcher.files();
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        const Seen seen{entry.size(), entry.lastModified()};
        now.insert(path, seen);
        const auto before = _seen.constFind(path);
        if (before == _seen.cend() || !(*before == seen)) _queue(path);
        if (!watchedFiles.contains(path)) unwatched << path;
    }
    if (!unwatched.isEmpty()) _watcher.addPaths(unwatched);
    _seen = std::move(now);
}

void SystemFolderWatcher::_watchAncestor() {
    QString ancestor = QFileInfo(_folder).absolutePath();
    while (!QFileInfo(ancestor).isDir()) {
        const QString up = QFileInfo(ancestor).absolutePath();
        if (up == ancestor) break;
        ancestor = up;
    }
    if (ancestor == _ancestor && _watcher.directories().contains(ancestor)) return;
    if (!_ancestor.isEmpty()) _watcher.removePath(_ancestor);
    _ancestor = ancestor;
    _watcher.addPath(_ancestor);
}

void SystemFolderWatcher::_queue(const QString &path) {
    if (!_pending.contains(path)) _pending << path;
    if (!_settle.isActive()) _settle.start();
}

void SystemFolderWatcher::_flush() {
    const QStringList changed = std::exchange(_pending, {});
    QPointer<SystemFolderWatcher> self(this);
    for (const QString &path : changed) {
        if (!self) return;
        // A file gone meanwhile is not reported: removals are not changes.
        if (QFileInfo::exists(path)) emit fileChanged(path);
    }
}

FolderWatcherFactory systemFolderWatchers(std::chrono::milliseconds settle) {
    return [settle](const QString &folder) -> std::unique_ptr<FolderWatcher> {
        return std::make_unique<SystemFolderWatcher>(folder, settle);
    };
}

} // namespace velmaro
