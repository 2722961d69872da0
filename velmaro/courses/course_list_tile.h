#pragma once

#include "velmaro_core/models/course.h"

#include "velmaro/courses/tappable_row.h"
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

namespace uikit {
class Badge;
class Button;
class Text;
} // namespace uikit

namespace velmaro {

class CoursePicture;

// One course of the courses page: picture, name with its id, description and
// the difficulty, calories and duration; a tap opens the course, the trash
// button deletes it after a confirmation.
class CourseListTile : public TappableRow {
    Q_OBJECT
public:
    explicit CourseListTile(std::shared_ptr<Course> course, QWidget *parent = nullptr);

    const std::shared_ptr<Course> &course() const { return _course; }
    uikit::Text *nameLabel() const { return _name; }
    uikit::Badge *idBadge() const { return _idBadge; }
    // The description as shown ("-" without one).
    QString descriptionText() const;
    bool descriptionIsPlaceholder() const;
    // Difficulty, calories and duration, as shown.
    QStringList statTexts() const;
    CoursePicture *picture() const { return _picture; }
    uikit::Button *deleteButton() const { return _delete; }

    // The trash button: "Conferma" deletes the course and closes the dialog.
    QCoro::Task<void> confirmDelete();

    static constexpr int pictureSide = 60;

signals:
    void openRequested(std::shared_ptr<Course> course);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildStatItem(const QString &icon, const QString &text);
    void _layoutDescription();

    std::shared_ptr<Course> _course;
    CoursePicture *_picture;
    uikit::Text *_name;
    uikit::Badge *_idBadge;
    uikit::Text *_description;
    QList<uikit::Text *> _stats;
    uikit::Button *_delete;
};

} // namespace velmaro
