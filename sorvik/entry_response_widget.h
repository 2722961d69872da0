#pragma once

#include "sorvik/user_image.h"
#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/models/validation_result.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace uikit {
class Text;
}

namespace sorvik {

class EntryResponseCard;
class Surface;

// What the result dialog shows of one entry: photo, name, the subscription
// and papers as cards coloured by the member's validation, and the public
// note. The colour of the top edge is the validation's, not the gate's answer.
// The validation is the one the main screen made as the entry arrived.
class EntryResponseWidget : public QWidget {
    Q_OBJECT
public:
    EntryResponseWidget(const velmaro::User &user, const velmaro::Subscription &subscription,
                        velmaro::ValidationResult result, UserImage::Fetch fetch = {},
                        qreal scale = 1, QWidget *parent = nullptr);

    // Shows another entry, as a new widget of it would; the monitor reuses a
    // closed dialog's widget rather than building the next one.
    void setEntry(const velmaro::User &user, const velmaro::Subscription &subscription,
                  velmaro::ValidationResult result, UserImage::Fetch fetch = {});

    const velmaro::ValidationResult &result() const { return _result; }
    QColor resultColor() const;
    // Row by row: the two cards of the subscription, the three of the papers,
    // then the public note.
    const QList<EntryResponseCard *> &cards() const { return _cards; }
    UserImage *image() const { return _image; }
    QString shownName() const;
    uikit::Text *nameText() const { return _name; }
    // Why the result is amber or red: the validation's warnings; hidden when green.
    uikit::Text *reasonText() const { return _reason; }
    // The sizes' factor over those of a 1280 x 720 screen.
    qreal scale() const { return _scale; }

    // Green, red or amber.
    static QColor colorOf(velmaro::ValidationResponse response);
    // "5 gen 2026".
    static QString dateText(const velmaro::DateTime &date);

    static constexpr int edgeWidth = 18, photoSize = 120, photoRadius = 12, gap = 10;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _fill(const velmaro::User &user, const velmaro::Subscription &subscription,
               velmaro::ValidationResult result);
    // The card's value, red or amber by the warnings of the result.
    void _fillCard(int index, const QString &value, velmaro::ValidationResponseWarnings red,
                   std::optional<velmaro::ValidationResponseWarnings> amber);

    velmaro::ValidationResult _result;
    qreal _scale;
    QList<EntryResponseCard *> _cards;
    UserImage *_image;
    uikit::Text *_name;
    uikit::Text *_reason;
    Surface *_pill;
};

} // namespace sorvik
