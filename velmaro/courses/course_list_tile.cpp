#include "velmaro/courses/course_list_tile.h"

#include "ui_kit/controls/badge.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/courses/course_picture.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/repositories/course_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmaro {

namespace {
const QString kPlaceholder = QStringLiteral("-");
constexpr int kDescriptionLines = 2;

QString orDash(const std::optional<int> &n, const char *suffix) {
    return n ? QString::number(*n) + QString::fromUtf8(suffix) : kPlaceholder;
}
} // namespace

CourseListTile::CourseListTile(std::shared_ptr<Course> course, QWidget *parent)
    : TappableRow(parent), _course(std::move(course)) {
    connect(this, &TappableRow::tapped, this, [this] { emit openRequested(_course); });

    _picture = new CoursePicture(QSize(pictureSide, pictureSide), 24);
    _picture->setEncodedImage(_course->encodedImage);

    _name = new uikit::Text(_course->name, uikit::TextStyle::body);
    _name->setWeight(QFont::DemiBold);
    _name->setElided(true);
    _idBadge = new uikit::Badge(QStringLiteral("#") +
                                    (_course->id ? QString::number(*_course->id) : QString()),
                                uikit::Badge::Variant::secondary);
    _idBadge->setPixelSize(11);

    _description = new uikit::Text({}, uikit::TextStyle::small, uikit::Role::mutedForeground);
    _description->setWordWrap(true);
    _description->installEventFilter(this);

    const std::optional<QString> &difficulty = _course->difficulty;
    auto *stats = uikit::row(
        {_buildStatItem(QStringLiteral("gauge"),
                        difficulty && !difficulty->isEmpty() ? *difficulty : kPlaceholder),
         _buildStatItem(QStringLiteral("flame"), orDash(_course->kcal, " kcal")),
         _buildStatItem(QStringLiteral("timer"), orDash(_course->meanDuration, " min")),
         uikit::Item::fill()},
        16);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    middle->addLayout(uikit::row({uikit::Item(_name, 0), _idBadge, uikit::Item::fill()}, 8));
    middle->addWidget(_description);
    middle->addSpacing(2);
    middle->addLayout(stats);

    _delete = uikit::Button::iconOnly(QStringLiteral("trash-2"), uikit::Button::Variant::outline,
                                      uikit::Button::Size::iconSmall);
    _delete->setIconColor(uikit::themeColors().destructiveText);
    _delete->setToolTip(QStringLiteral("Elimina corso"));
    connect(_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addWidget(_picture, 0, Qt::AlignTop);
    row->addLayout(middle, 1);
    row->addWidget(_delete, 0, Qt::AlignVCenter);
    _layoutDescription();
}

QWidget *CourseListTile::_buildStatItem(const QString &icon, const QString &text) {
    auto *label = new uikit::Text(text, uikit::TextStyle::caption, uikit::Role::mutedForeground);
    _stats.append(label);
    return uikit::wrap(
        uikit::row({new uikit::Icon(icon, 14, uikit::Role::mutedForeground), label}, 4));
}

bool CourseListTile::descriptionIsPlaceholder() const {
    return !_course->description || _course->description->isEmpty();
}

QString CourseListTile::descriptionText() const {
    return descriptionIsPlaceholder() ? kPlaceholder : *_course->description;
}

QStringList CourseListTile::statTexts() const {
    QStringList out;
    for (const auto *s : _stats)
        out << s->text();
    return out;
}

void CourseListTile::_layoutDescription() {
    _description->setTextFormat(Qt::PlainText);
    _description->setItalic(descriptionIsPlaceholder());
    if (descriptionIsPlaceholder()) {
        _description->setText(kPlaceholder);
        return;
    }
    const int width = std::max(80, _description->contentsRect().width());
    _description->setText(
        uikit::elideLines(*_course->description, _description->font(), width, kDescriptionLines));
}

namespace {
QCoro::Task<void> removeCourse(int id) {
    co_await CourseRepository::remove(id);
    navigatorKey().pop();
}
} // namespace

QCoro::Task<void> CourseListTile::confirmDelete() {
    if (!_course->id) co_return;
    const int id = *_course->id;
    // The row may be gone before the dialog closes: the stream replaces the
    // list once the course is deleted.
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<QCoro::Task<void>()> action = [id] { return removeCourse(id); };
    co_await UiUtils::showConfirmDialog(
        action,
        QStringLiteral("Confermando eliminerai in maniera irreversibile il corso e tutti i dati "
                       "ad esso collegati. Procedere?"));
}

bool CourseListTile::eventFilter(QObject *watched, QEvent *event) {
    // Cut again to the width the label gets.
    if (watched == _description && event->type() == QEvent::Resize) _layoutDescription();
    return TappableRow::eventFilter(watched, event);
}

} // namespace velmaro
