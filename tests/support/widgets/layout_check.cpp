#include "tests/support/widgets/layout_check.h"

#include "tests/support/widgets/contrast.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/toast_host.h"
#include "ui_kit/layout/laid_over.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/overlays/overlay.h"
#include "ui_kit/overlays/popover.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <map>

namespace testsupport {

namespace {

// Enough of the widget's place in the tree to find it.
QString describe(const QWidget *w) {
    QStringList parts;
    for (const QWidget *p = w; p && parts.size() < 3; p = p->parentWidget()) {
        QString part = QString::fromLatin1(p->metaObject()->className());
        if (!p->objectName().isEmpty()) part += QLatin1Char('#') + p->objectName();
        parts.prepend(part);
    }
    return parts.join(QStringLiteral(" > "));
}

QString quoted(const QString &text) {
    QString t = text.simplified();
    if (t.size() > 50) t = t.left(49) + QChar(0x2026);
    return QLatin1Char('"') + t + QLatin1Char('"');
}

bool isRich(const QLabel *label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString plainText(const QLabel *label) {
    return isRich(label) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                         : label->text();
}

QString withoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The part of w that its ancestors up to root leave visible, in root's
// coordinates (empty when scrolled away or clipped out).
QRect visibleRect(const QWidget *w, const QWidget *root) {
    QRect r = w->rect();
    for (const QWidget *cur = w; cur != root; cur = cur->parentWidget()) {
        if (!cur->parentWidget()) return {};
        r = r.translated(cur->pos()) & cur->parentWidget()->rect();
    }
    return r;
}

// The widget drawn last at a point of root, whatever it lets through to the mouse.
const QWidget *topmostAt(const QWidget *root, QPoint at) {
    const QWidget *cur = root;
    for (;;) {
        const QWidget *next = nullptr;
        const QObjectList &kids = cur->children();
        for (auto it = kids.rbegin(); it != kids.rend() && !next; ++it) {
            const auto *c = qobject_cast<const QWidget *>(*it);
            if (c && !c->isWindow() && !c->isHidden() && c->geometry().contains(at)) next = c;
        }
        if (!next) return cur;
        at -= next->pos();
        cur = next;
    }
}

bool drawnOnTop(const QWidget *w, const QWidget *root, const QRect &area) {
    const QWidget *hit = topmostAt(root, area.center());
    return hit == w || w->isAncestorOf(hit);
}

// The colour the text sits on: the most frequent one on the edge of its box,
// where glyphs seldom reach.
QColor backgroundAround(const QImage &image, QRect r) {
    r &= image.rect();
    std::map<QRgb, int> counts;
    auto add = [&](int x, int y) { ++counts[image.pixel(x, y)]; };
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        add(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        add(r.left(), y);
        add(r.right(), y);
    }
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second) best = it;
    return best == counts.end() ? QColor(Qt::white) : QColor(best->first);
}

// The ink that stands out most from the background: for texts whose colour
// the widget does not tell (kit buttons, rich text).
QColor strongestInk(const QImage &image, QRect r, const QColor &background) {
    r &= image.rect();
    QColor best = background;
    double ratio = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(image.pixel(x, y));
            const double cr = contrastRatio(c, background);
            if (cr > ratio) {
                ratio = cr;
                best = c;
            }
        }
    return best;
}

QColor over(const QColor &ink, const QColor &background) {
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + background.redF() * (1 - a)),
                            float(ink.greenF() * a + background.greenF() * (1 - a)),
                            float(ink.blueF() * a + background.blueF() * (1 - a)));
}

// 18 pt, or 14 pt bold.
bool isLarge(const QFont &font) {
    const int px = QFontInfo(font).pixelSize();
    return px >= 24 || (font.weight() >= QFont::Bold && px >= 19);
}

class Checker {
public:
    Checker(QWidget *root, const QImage &picture, const PictureChecks &checks)
        : _root(root), _checks(checks) {
        // Transparent corners count as the window's own colour.
        _image = QImage(picture.size(), QImage::Format_RGB32);
        _image.fill(root->palette().color(QPalette::Window));
        QPainter p(&_image);
        p.drawImage(0, 0, picture);
    }

    QStringList run() {
        QList<QWidget *> widgets{_root};
        widgets += _root->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            if (w->isWindow() && w != _root) continue;
            if (w != _root && !w->isVisibleTo(_root)) continue;
            _checkOverlaps(w);
            if (w->size().isEmpty()) continue;
            if (auto *label = qobject_cast<QLabel *>(w))
                _checkLabel(label);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                _checkButton(button);
            else if (auto *edit = qobject_cast<QLineEdit *>(w))
                _shown << edit->text() << edit->placeholderText();
            else if (auto *text = qobject_cast<QTextEdit *>(w))
                _shown << text->toPlainText();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
                _shown << plain->toPlainText();
            else if (auto *view = qobject_cast<QGraphicsView *>(w))
                _checkScene(view);
            // Not its name for screen readers: a name says nothing of where
            // the text is, in what ink, or whether it is painted at all.
            else if (const auto *painter = dynamic_cast<const uikit::PaintsTexts *>(w))
                _checkPaintedTexts(w, painter->paintedTexts());
        }
        for (const QString &expected : _checks.texts) {
            bool found = false;
            for (const QString &text : _shown)
                if (text.contains(expected)) found = true;
            if (!found)
                _faults
                    << QStringLiteral("missing: no visible text shows %1").arg(quoted(expected));
        }
        return _faults;
    }

private:
    bool _isOverlay(const QWidget *w) const {
        return _checks.overlays.contains(w) || uikit::isLaidOver(w) ||
               qobject_cast<const uikit::Overlay *>(w) || qobject_cast<const uikit::Popover *>(w) ||
               qobject_cast<const uikit::ToastHost *>(w);
    }

    void _checkOverlaps(const QWidget *parent) {
        QList<const QWidget *> kids;
        for (QObject *o : parent->children()) {
            const auto *c = qobject_cast<const QWidget *>(o);
            if (c && !c->isWindow() && !c->isHidden() && !c->size().isEmpty() && !_isOverlay(c))
                kids << c;
        }
        for (qsizetype i = 0; i < kids.size(); ++i)
            for (qsizetype j = i + 1; j < kids.size(); ++j) {
                const QRect both = kids[i]->geometry() & kids[j]->geometry();
                // A shared pixel line is where borders meet, not an overlap.
                if (both.width() > 1 && both.height() > 1)
                    _faults << QStringLiteral("overlap: %1 and %2 share %3x%4 px at (%5,%6)")
                                   .arg(describe(kids[i]), describe(kids[j]))
                                   .arg(both.width())
                                   .arg(both.height())
                                   .arg(both.x())
                                   .arg(both.y());
            }
    }

    void _checkLabel(QLabel *label) {
        const QString text = plainText(label);
        if (text.trimmed().isEmpty()) return;
        _shown << text;

        QRect box = label->contentsRect();
        const int m = label->margin();
        box.adjust(m, m, -m, -m);
        QSize needed;
        if (isRich(label)) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(label->font());
            doc.setHtml(label->text());
            if (label->wordWrap()) doc.setTextWidth(box.width());
            needed = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
        } else {
            const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
            needed =
                label->fontMetrics()
                    .boundingRect(QRect(0, 0, label->wordWrap() ? box.width() : 100000, 100000),
                                  Qt::AlignLeft | Qt::AlignTop | wrap, text)
                    .size();
        }
        const auto *kitText = qobject_cast<const uikit::Text *>(label);
        const bool elided = (kitText && kitText->isElided()) || text.contains(QChar(0x2026));
        if (!elided && needed.width() > box.width() + 1)
            _faults << QStringLiteral("cut: %1 shows %2 in %3 px of the %4 it needs")
                           .arg(describe(label), quoted(text))
                           .arg(box.width())
                           .arg(needed.width());
        // Line spacing leaves a little room under the glyphs.
        else if (needed.height() > box.height() + 2)
            _faults << QStringLiteral("cut: %1 shows %2 in %3 px of height of the %4 it needs")
                           .arg(describe(label), quoted(text))
                           .arg(box.height())
                           .arg(needed.height());

        if (!label->isEnabled() || _checks.inactive.contains(label)) return;
        const QRect area = visibleRect(label, _root);
        if (area.isEmpty() || !drawnOnTop(label, _root, area)) return;
        const QColor background = backgroundAround(_image, area);
        const QColor ink = isRich(label)
                               ? strongestInk(_image, area, background)
                               : over(label->palette().color(label->foregroundRole()), background);
        _checkContrast(describe(label), text, label->font(), ink, background);
    }

    void _checkButton(QAbstractButton *button) {
        const QString text = withoutMnemonic(button->text());
        if (text.trimmed().isEmpty()) return;
        _shown << text;
        const auto *kit = qobject_cast<const uikit::Button *>(button);
        // The kit's buttons cut their text with "…" themselves.
        if (!kit) {
            const int indicator =
                qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)
                    ? button->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4
                    : 8;
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            const int needed = button->fontMetrics().horizontalAdvance(text) + icon + indicator;
            if (needed > button->width() + 1)
                _faults << QStringLiteral("cut: %1 shows %2 in %3 px of the %4 it needs")
                               .arg(describe(button), quoted(text))
                               .arg(button->width())
                               .arg(needed);
        }
        if (!button->isEnabled() || _checks.inactive.contains(button)) return;
        QRect area = visibleRect(button, _root);
        if (area.isEmpty() || !drawnOnTop(button, _root, area)) return;
        // The band of the text line, inside the border and the rounded corners.
        const int line = button->fontMetrics().height();
        const QRect whole(button->mapTo(_root, QPoint(0, 0)), button->size());
        QRect band = whole.adjusted(4, 0, -4, 0);
        band.setTop(whole.center().y() - line / 2);
        band.setHeight(line);
        // Scrolled partly out of view: the line may not be there to judge.
        if (!area.contains(band)) return;
        const QColor background = backgroundAround(_image, area.adjusted(3, 3, -3, -3));
        _checkContrast(describe(button), text, button->font(),
                       strongestInk(_image, band & area, background), background);
    }

    void _checkScene(QGraphicsView *view) {
        if (!view->scene()) return;
        const QRect port = visibleRect(view->viewport(), _root);
        if (port.isEmpty()) return;
        for (QGraphicsItem *item : view->scene()->items()) {
            if (!item->isVisible() || item->effectiveOpacity() < 0.01) continue;
            QString text;
            QColor ink;
            QFont font;
            QRectF glyphs = item->sceneBoundingRect();
            if (auto *t = dynamic_cast<QGraphicsTextItem *>(item)) {
                text = t->toPlainText();
                ink = t->defaultTextColor();
                font = t->font();
                const qreal margin = t->document()->documentMargin();
                glyphs.adjust(margin, margin, -margin, -margin);
            } else if (auto *s = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
                text = s->text();
                ink = s->brush().color();
                font = s->font();
            } else {
                continue;
            }
            if (text.trimmed().isEmpty()) continue;
            _shown << text;
            // A chart clips its labels to the plot: one that runs past it is cut.
            for (QGraphicsItem *up = item->parentItem(); up; up = up->parentItem())
                if (up->flags() & QGraphicsItem::ItemClipsChildrenToShape &&
                    !up->sceneBoundingRect().adjusted(-1, -1, 1, 1).contains(glyphs)) {
                    _faults << QStringLiteral("cut: %1 (scene text) shows %2 past the edge of "
                                              "what clips it")
                                   .arg(describe(view), quoted(text));
                    break;
                }
            const QRect inView = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
            const QRect area =
                QRect(view->viewport()->mapTo(_root, inView.topLeft()), inView.size()) & port;
            if (area.isEmpty() || !drawnOnTop(view->viewport(), _root, area)) continue;
            const QColor background = backgroundAround(_image, area);
            _checkContrast(describe(view) + QStringLiteral(" (scene text)"), text, font,
                           over(ink, background), background);
        }
    }

    void _checkPaintedTexts(const QWidget *w, const QList<uikit::PaintedText> &texts) {
        const QRect visible = visibleRect(w, _root);
        if (visible.isEmpty()) return;
        const QPoint origin = w->mapTo(_root, QPoint(0, 0));
        for (const uikit::PaintedText &t : texts) {
            if (t.text.trimmed().isEmpty()) continue;
            _shown << t.text;
            const QString where = describe(w) + QStringLiteral(" (painted)");
            const QFontMetrics fm(t.font);
            const QSize needed =
                t.wrap ? fm.boundingRect(QRect(0, 0, t.box.width(), 100000),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.text)
                             .size()
                       : QSize(fm.horizontalAdvance(t.text), fm.height());
            const bool elided = t.elided || t.text.contains(QChar(0x2026));
            if (!elided && needed.width() > t.box.width() + 1)
                _faults << QStringLiteral("cut: %1 shows %2 in %3 px of the %4 it needs")
                               .arg(where, quoted(t.text))
                               .arg(t.box.width())
                               .arg(needed.width());
            else if (t.wrap && needed.height() > t.box.height() + 2)
                _faults << QStringLiteral("cut: %1 shows %2 in %3 px of height of the %4 it needs")
                               .arg(where, quoted(t.text))
                               .arg(t.box.height())
                               .arg(needed.height());
            if (!w->isEnabled() || _checks.inactive.contains(w) || t.inactive) continue;
            const QRect area = t.box.translated(origin) & visible;
            if (area.isEmpty() || !drawnOnTop(w, _root, area)) continue;
            const QColor background = backgroundAround(_image, area);
            _checkContrast(where, t.text, t.font, over(t.ink, background), background);
        }
    }

    void _checkContrast(const QString &where, const QString &text, const QFont &font,
                        const QColor &ink, const QColor &background) {
        const double wanted = isLarge(font) ? 3.0 : 4.5;
        const double ratio = contrastRatio(ink, background);
        if (ratio < wanted)
            _faults << QStringLiteral("contrast: %1 shows %2 in %3 on %4: %5:1, below %6:1")
                           .arg(where, quoted(text), ink.name(), background.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(wanted, 0, 'f', 1);
    }

    QWidget *_root;
    const PictureChecks &_checks;
    QImage _image;
    QStringList _faults;
    QStringList _shown;
};

} // namespace

QStringList layoutFaults(QWidget *widget, const QImage &picture, const PictureChecks &checks) {
    return Checker(widget, picture, checks).run();
}

QStringList layoutFaults(QWidget *widget, const PictureChecks &checks) {
    return layoutFaults(widget, widget->grab().toImage(), checks);
}

} // namespace testsupport
