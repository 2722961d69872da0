#pragma once

#include "ui_kit/controls/button.h"
#include "velmaro/frame/day_drag.h"
#include "velmaro_core/models/backup_shift.h"

#include <memory>

namespace velmaro {

// One scheduled backup time in its day's column: a press opens it, a right
// click asks for its menu, and it can be dragged onto another day (it shows
// faded where it was meanwhile).
class BackupTimeButton : public uikit::Button {
    Q_OBJECT
public:
    explicit BackupTimeButton(std::shared_ptr<BackupShift> shift, QWidget *parent = nullptr);

    const std::shared_ptr<BackupShift> &shift() const { return _shift; }
    void setDragging(bool on);
    bool isDragging() const { return _dragging; }
    // The picture under the pointer while it is dragged (with its shadow's
    // margin on every side).
    DayDrag::Picture dragImage() const;

    static constexpr int dragImageWidth = 120;

signals:
    void menuRequested();
    void dragStarted(QPoint globalPos, QPoint hotSpot);
    void dragMoved(QPoint globalPos);
    void dragEnded(QPoint globalPos);

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    std::shared_ptr<BackupShift> _shift;
    bool _dragging = false;
    bool _pressed = false;
    QPoint _pressPos;
};

} // namespace velmaro
