#include "ui_kit/controls/select.h"

#include "ui_kit/layout/scroll_area.h"
#include "ui_kit/overlays/popover.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace uikit {

namespace {
constexpr int kRowH = 32;
// Rows of a list whose options carry a detail line.
constexpr int kDetailRowH = 48;
constexpr int kMaxVisible = 8;

int rowHeightOf(const QList<Select::Option> &options) {
    for (const auto &o : options)
        if (!o.detail.isEmpty()) return kDetailRowH;
    return kRowH;
}

// The painted list of options inside the popover; only the rows on screen
// are drawn, so long lists (municipalities) stay quick.
class OptionList : public QWidget, public PaintsTexts {
public:
    OptionList(const QList<Select::Option> &options, int selected, std::function<void(int)> choose)
        : _options(options), _rowH(rowHeightOf(options)), _selected(selected),
          _choose(std::move(choose)) {
        setObjectName(QStringLiteral("options"));
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        filter({});
        _hot = std::max(0, int(_visible.indexOf(selected)));
    }

    void filter(const QString &q) {
        _visible.clear();
        const QString needle = q.trimmed();
        for (int i = 0; i < _options.size(); ++i)
            if (needle.isEmpty() || _options[i].label.contains(needle, Qt::CaseInsensitive))
                _visible.append(i);
        _hot = _visible.isEmpty() ? -1 : 0;
        setFixedHeight(std::max(1, int(_visible.size())) * _rowH);
        update();
        paintedTextsChanged(this);
    }
    int rowCount() const { return int(_visible.size()); }
    int rowHeight() const { return _rowH; }
    int hot() const { return _hot; }
    void moveHot(int delta) {
        if (_visible.isEmpty()) return;
        _hot = std::clamp(_hot + delta, 0, int(_visible.size()) - 1);
        ensureVisible(_hot);
        update();
    }
    void chooseHot() {
        if (_hot >= 0 && _hot < _visible.size()) _choose(_visible[_hot]);
    }
    void ensureVisible(int row) {
        if (QScrollArea *area = _area()) {
            area->ensureVisible(0, row * _rowH + _rowH / 2, 0, _rowH);
            paintedTextsChanged(this);
        }
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(uikit::font(TextStyle::body));
        int w = 160;
        for (const auto &o : _options)
            w = std::max(w, fm.horizontalAdvance(o.label) + 48);
        return {std::min(w, 420), height()};
    }

    // The rows in view of the scroll area, as painted.
    QList<PaintedText> paintedTexts() const override {
        const Palette &pal = themeColors();
        const QFont body = uikit::font(TextStyle::body);
        if (_visible.isEmpty())
            return {{QStringLiteral("Nessun risultato"), lineIn(rect(), body), body,
                     pal.mutedForeground, Qt::AlignCenter}};
        const QRect shown = _shownRect();
        QList<PaintedText> out;
        if (shown.isEmpty()) return out;
        const QFont small = uikit::font(TextStyle::small);
        const int first = std::max(0, shown.top() / _rowH);
        const int last = std::min(int(_visible.size()) - 1, shown.bottom() / _rowH);
        for (int r = first; r <= last; ++r) {
            const QRect row = _rowRect(r);
            const Select::Option &option = _options[_visible[r]];
            const int textWidth = row.width() - 40;
            auto line = [&](const QString &text, const QRect &box, const QFont &font,
                            const QColor &ink, Qt::Alignment align) {
                const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth);
                out.append({cut, box, font, ink, Qt::AlignLeft | align, cut != text});
            };
            if (option.detail.isEmpty()) {
                line(option.label, lineIn(row.adjusted(10, 0, -30, 0), body), body,
                     pal.popoverForeground, Qt::AlignVCenter);
            } else {
                line(option.label, row.adjusted(10, 4, -30, -row.height() / 2), body,
                     pal.popoverForeground, Qt::AlignBottom);
                line(option.detail, row.adjusted(10, row.height() / 2, -30, -4), small,
                     pal.mutedForeground, Qt::AlignTop);
            }
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette &pal = themeColors();
        const int first = std::max(0, e->rect().top() / _rowH);
        const int last = std::min(int(_visible.size()) - 1, e->rect().bottom() / _rowH);
        for (int r = first; r <= last; ++r) {
            const QRect row = _rowRect(r);
            if (r == _hot) {
                p.setPen(Qt::NoPen);
                p.setBrush(pal.accent);
                p.drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 6, 6);
            }
            if (_visible[r] == _selected)
                p.drawPixmap(row.right() - 24, row.top() + (_rowH - 16) / 2,
                             iconPixmap(QStringLiteral("check"), pal.popoverForeground, 16,
                                        devicePixelRatioF()));
        }
        for (const PaintedText &t : paintedTexts())
            if (t.box.intersects(e->rect())) drawPainted(p, t);
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        const int r = int(e->position().y()) / _rowH;
        if (r != _hot && r >= 0 && r < _visible.size()) {
            _hot = r;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        const int r = int(e->position().y()) / _rowH;
        if (r >= 0 && r < _visible.size()) _choose(_visible[r]);
    }
    void keyPressEvent(QKeyEvent *e) override {
        switch (e->key()) {
        case Qt::Key_Down:
            moveHot(1);
            break;
        case Qt::Key_Up:
            moveHot(-1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseHot();
            break;
        default:
            QWidget::keyPressEvent(e);
        }
    }

private:
    QRect _rowRect(int row) const { return {0, row * _rowH, width(), _rowH}; }
    QScrollArea *_area() const {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) return area;
        return nullptr;
    }
    // The part of the list the scroll area shows, in the list's coordinates.
    QRect _shownRect() const {
        const QScrollArea *area = _area();
        if (!area) return rect();
        const QWidget *port = area->viewport();
        return QRect(mapFrom(port, QPoint(0, 0)), port->size()) & rect();
    }

    QList<Select::Option> _options;
    int _rowH;
    QList<int> _visible;
    int _selected;
    int _hot = 0;
    std::function<void(int)> _choose;
};
// Up and down in the search field move through the list.
class ArrowKeys : public QObject {
public:
    ArrowKeys(OptionList *list, QObject *parent) : QObject(parent), _list(list) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            _list->moveHot(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        return false;
    }

private:
    OptionList *_list;
};
} // namespace

Select::Select(const QString &placeholder, QWidget *parent)
    : QWidget(parent), _placeholder(placeholder) {
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(uikit::font(TextStyle::body));
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        setFont(uikit::font(TextStyle::body));
        update();
    });
}

void Select::setOptions(const QList<Option> &options) {
    _options = options;
    if (_index >= _options.size()) setCurrentIndex(-1);
    updateGeometry();
    update();
}

void Select::addOption(const QString &label, const QVariant &value) {
    _options.append({label, value});
    updateGeometry();
}

void Select::clearOptions() { setOptions({}); }

void Select::setCurrentIndex(int index) {
    if (index < -1 || index >= _options.size()) index = -1;
    if (index == _index) return;
    _index = index;
    update();
    paintedTextsChanged(this);
    emit currentIndexChanged(index);
}

QVariant Select::currentValue() const { return _index >= 0 ? _options[_index].value : QVariant(); }
QString Select::currentText() const {
    if (_index < 0) return {};
    const Option &o = _options[_index];
    return o.chosenText.isEmpty() ? o.label : o.chosenText;
}

void Select::setCurrentValue(const QVariant &value) {
    for (int i = 0; i < _options.size(); ++i)
        if (_options[i].value == value) return setCurrentIndex(i);
    setCurrentIndex(-1);
}

void Select::setPlaceholder(const QString &text) {
    _placeholder = text;
    update();
}

void Select::setSearchable(bool on, const QString &placeholder) {
    _searchable = on;
    _searchPlaceholder = placeholder;
}

void Select::setClearable(bool on) {
    _clearable = on;
    update();
}

QSize Select::sizeHint() const {
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(_placeholder);
    for (const auto &o : _options)
        w = std::max(w, fm.horizontalAdvance(o.chosenText.isEmpty() ? o.label : o.chosenText));
    return {std::min(w, 320) + 12 + 8 + 16 + 12 + (_clearable ? 22 : 0), 36};
}

QRect Select::_clearRect() const { return {width() - 30 - 22, (height() - 20) / 2, 20, 20}; }

void Select::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const Palette &pal = themeColors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool open = isListOpen();
    p.setPen(QPen(open || hasFocus() ? pal.ring : pal.input, 1));
    p.setBrush(underMouse() && !open ? mix(pal.accent, pal.background, 0.5) : pal.background);
    p.drawRoundedRect(box, radius(), radius());
    if (_keyboardFocus && hasFocus()) paintFocusRing(p, QRectF(rect()), radius());

    const bool empty = _index < 0;
    for (const PaintedText &t : paintedTexts())
        drawPainted(p, t);
    p.drawPixmap(width() - 28, (height() - 16) / 2,
                 iconPixmap(QStringLiteral("chevron-down"), withAlpha(pal.foreground, 0.55), 16,
                            devicePixelRatioF()));
    if (_clearable && !empty) {
        const QRect cr = _clearRect();
        p.drawPixmap(cr.left() + 3, cr.top() + 3,
                     iconPixmap(QStringLiteral("x"), pal.mutedForeground, 14, devicePixelRatioF()));
    }
}

QList<PaintedText> Select::paintedTexts() const {
    const bool empty = _index < 0;
    const int right = width() - 30 - (_clearable && !empty ? 24 : 0);
    const QString text = empty ? _placeholder : currentText();
    const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, right - 12);
    return {{shown, lineIn(QRect(12, 0, right - 12, height()), font()), font(),
             empty ? themeColors().mutedForeground : themeColors().foreground,
             Qt::AlignLeft | Qt::AlignVCenter, shown != text}};
}

void Select::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    if (_clearable && _index >= 0 &&
        _clearRect().adjusted(-4, -4, 4, 4).contains(e->position().toPoint())) {
        setCurrentIndex(-1);
        emit activated(-1);
        return;
    }
    isListOpen() ? closeList() : openList();
}

void Select::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openList();
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void Select::focusInEvent(QFocusEvent *e) {
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
}

void Select::focusOutEvent(QFocusEvent *) { update(); }

bool Select::isListOpen() const { return _popover && _popover->isOpen(); }

void Select::_buildList() {
    if (_popover) _popover->deleteLater();
    _popover = new Popover(this);
    _popover->setMatchAnchorWidth(true);
    _popover->setPadding(4);
    _popover->setGap(4);
    auto *list = new OptionList(_options, _index, [this](int i) { choose(i); });
    const int listWidth = list->sizeHint().width();
    auto *area = scrollArea(list);
    auto fitArea = [area, list] {
        area->setFixedHeight(std::min(std::max(1, list->rowCount()), kMaxVisible) *
                             list->rowHeight());
    };
    fitArea();
    area->setMinimumWidth(listWidth);
    if (_searchable) {
        auto *search = new QLineEdit;
        search->setPlaceholderText(_searchPlaceholder);
        search->addAction(icon(QStringLiteral("search"), themeColors().mutedForeground),
                          QLineEdit::LeadingPosition);
        connect(search, &QLineEdit::textChanged, list, [list, fitArea, this](const QString &q) {
            list->filter(q);
            fitArea();
            _popover->reposition();
        });
        connect(search, &QLineEdit::returnPressed, list, [list] { list->chooseHot(); });
        search->installEventFilter(new ArrowKeys(list, search));
        _popover->body()->addWidget(search);
    }
    _popover->body()->addWidget(area);
    connect(_popover, &Popover::closed, this, qOverload<>(&QWidget::update));
    _popover->setObjectName(QStringLiteral("selectList"));
}

void Select::openList() {
    if (!isEnabled() || isListOpen()) return;
    _buildList();
    _popover->open();
    auto *area = _popover->findChild<QScrollArea *>();
    auto *list = static_cast<OptionList *>(area->widget());
    if (_index >= 0) list->ensureVisible(int(list->hot()));
    if (auto *search = _popover->findChild<QLineEdit *>())
        search->setFocus(Qt::PopupFocusReason);
    else
        list->setFocus(Qt::PopupFocusReason);
    update();
}

void Select::closeList() {
    if (_popover) _popover->close();
    setFocus(Qt::PopupFocusReason);
}

void Select::choose(int index) {
    closeList();
    setCurrentIndex(index);
    emit activated(index);
}

} // namespace uikit
