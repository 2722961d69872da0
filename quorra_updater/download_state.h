#pragma once

#include <QObject>
#include <QString>

namespace quorra_updater {

// What the screen shows of a download: the status line and the percentage
// received. The download writes them; the screen redraws on each change.
class DownloadState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &status() const { return _status; }
    double percentage() const { return _percentage; }

    void setStatus(const QString &status) {
        if (status == _status) return;
        _status = status;
        emit statusChanged();
    }
    void setPercentage(double percentage) {
        if (percentage == _percentage) return;
        _percentage = percentage;
        emit percentageChanged();
    }

signals:
    void statusChanged();
    void percentageChanged();

private:
    QString _status;
    double _percentage = 0.0;
};

} // namespace quorra_updater
