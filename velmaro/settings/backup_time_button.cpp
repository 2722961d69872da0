#include "velmaro/settings/backup_time_button.h"

#include "ui_kit/theme/typography.h"
#include "velmaro/frame/day_drag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>

namespace velmaro {

BackupTimeButton::BackupTimeButton(std::shared_ptr<BackupShift> shift, QWidget *parent)
    : uikit::Button(shift->start.format24Hour(), Variant::secondary, parent),
      _shift(std::move(shift)) {
    setFullWidth(true);
    setCursor(Qt::OpenHandCursor);
}

void BackupTimeButton::setDragging(bool on) {
    _dragging = on;
    setCursor(on ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    if (on) {
        auto *faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.35);
        setGraphicsEffect(faded);
    } else {
        setGraphicsEffect(nullptr);
    }
}

DayDrag::Picture BackupTimeButton::dragImage() const {
    const QFont bold = uikit::font(uikit::TextStyle::body, QFont::Bold);
    return DayDrag::cardPicture(text(), bold, QSize(dragImageWidth, height()), devicePixelRatioF());
}

void BackupTimeButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        _pressed = true;
        _pressPos = e->position().toPoint();
    }
    uikit::Button::mousePressEvent(e);
}

void BackupTimeButton::mouseMoveEvent(QMouseEvent *e) {
    const QPoint global = e->globalPosition().toPoint();
    if (_dragging) {
        emit dragMoved(global);
        return;
    }
    if (_pressed && (e->position().toPoint() - _pressPos).manhattanLength() >=
                        QApplication::startDragDistance()) {
        // A drag is no press: letting go will not open the time.
        setDown(false);
        const int m = DayDrag::pictureMargin();
        const QPoint grab(std::min(_pressPos.x(), dragImageWidth - 1), _pressPos.y());
        emit dragStarted(global, grab + QPoint(m, m));
        return;
    }
    uikit::Button::mouseMoveEvent(e);
}

void BackupTimeButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) _pressed = false;
    if (_dragging && e->button() == Qt::LeftButton) {
        emit dragEnded(e->globalPosition().toPoint());
        return;
    }
    uikit::Button::mouseReleaseEvent(e);
}

void BackupTimeButton::contextMenuEvent(QContextMenuEvent *e) {
    e->accept();
    emit menuRequested();
}

} // namespace velmaro
