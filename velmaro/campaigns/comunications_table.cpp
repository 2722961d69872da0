#include "velmaro/campaigns/comunications_table.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/campaigns/comunication_row.h"
#include "velmaro/frame/no_items_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmaro {

namespace {

constexpr int kRadius = 10;

// The rounded, bordered box around the header and the rows; it is as tall as
// its rows, up to the room it is given.
class TableBox : public QWidget {
public:
    explicit TableBox(QScrollArea *scroll) : _scroll(scroll) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(&uikit::Theme::instance(), &uikit::Theme::changed, this,
                qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override {
        // Header, the line under it, the rows and the foot.
        const int header = layout()->itemAt(0)->sizeHint().height() + 1;
        return {QWidget::sizeHint().width(), header + _scroll->widget()->sizeHint().height() +
                                                 layout()->contentsMargins().bottom()};
    }
    // The header's wrapped titles would make the layouts ask for a height at a
    // width, which the scroll area answers with its own small guess.
    bool hasHeightForWidth() const override { return false; }
    QSize minimumSizeHint() const override {
        return {0, layout()->itemAt(0)->sizeHint().height() + 120};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const uikit::Palette &c = uikit::themeColors();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        p.fillPath(shape, c.card);
        // The header row's light muted band, inside the rounded top.
        const int header = layout()->itemAt(0)->geometry().bottom() + 1;
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, width(), header), uikit::withAlpha(c.muted, 0.6));
        p.restore();
        p.setPen(QPen(c.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

private:
    QScrollArea *_scroll;
};

QWidget *headerRow() {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tableHeader"));
    row->setFixedHeight(44);
    auto *layout = new QHBoxLayout(row);
    std::array<QWidget *, ComunicationRow::columnCount> cells{};
    const char *titles[] = {"",          "CAMPAGNA",        "CANALE", "DESTINATARI",
                            "CREATA IL", "PROGRAMMATA PER", "STATO",  "ESITI",
                            ""};
    for (int i = 0; i < ComunicationRow::columnCount; ++i) {
        auto *t = new uikit::Text(QString::fromUtf8(titles[i]), uikit::TextStyle::caption,
                                  uikit::Role::mutedForeground);
        t->setWeight(QFont::DemiBold);
        t->setLetterSpacing(0.5);
        // "PROGRAMMATA PER" takes two lines in a narrow window rather than a cut.
        t->setWordWrap(true);
        cells[std::size_t(i)] = t;
    }
    ComunicationRow::layCells(layout, cells);
    return row;
}

} // namespace

ComunicationsTable::ComunicationsTable(const QList<Comunication> &campaigns, QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (campaigns.isEmpty()) {
        outer->addWidget(new NoItemsWidget(QStringLiteral("megaphone"),
                                           QStringLiteral("Nessuna campagna trovata")));
        outer->addStretch(1);
        return;
    }

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (const Comunication &c : campaigns) {
        if (!_rows.isEmpty()) list->addWidget(new uikit::Separator);
        auto *row = new ComunicationRow(c);
        connect(row, &ComunicationRow::deleteRequested, this, &ComunicationsTable::deleteRequested);
        _rows << row;
        list->addWidget(row);
    }
    list->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);

    auto *box = new TableBox(_scroll);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 0, 1, kRadius / 2);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(headerRow());
    auto *line = new uikit::Separator;
    boxLayout->addWidget(line);
    boxLayout->addWidget(_scroll, 1);
    outer->addWidget(box);
    outer->addStretch(1);

    // An opened row asks for more room.
    for (auto *row : _rows)
        connect(row, &ComunicationRow::expandedChanged, box, [box] { box->updateGeometry(); });
}

} // namespace velmaro
