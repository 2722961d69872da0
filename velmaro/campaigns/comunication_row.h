#pragma once

#include "velmaro_core/models/comunication.h"

#include <QList>
#include <QWidget>

#include <array>

class QHBoxLayout;

namespace uikit {
class Button;
class Icon;
} // namespace uikit

namespace velmaro {

// One campaign of the campaigns table: its name, channel, recipients, dates,
// status and outcome, and the delete button. A campaign with recipients
// opens under its row to show how each recipient's delivery went.
class ComunicationRow : public QWidget {
    Q_OBJECT
public:
    explicit ComunicationRow(Comunication campaign, QWidget *parent = nullptr);

    const Comunication &campaign() const { return _campaign; }
    bool isExpandable() const { return !_campaign.users.empty(); }
    bool isExpanded() const { return _expanded; }
    void setExpanded(bool on);
    void toggle();

    uikit::Button *deleteButton() const { return _delete; }
    // The block of recipients under the row (null until first expanded).
    QWidget *recipientsBlock() const { return _recipients; }
    // The texts of a column of the row as shown, by column (0 to 8).
    QString cellText(int column) const;

    enum class Delivery { waiting, delivered, notDelivered };
    static Delivery delivery(const Comunication &campaign, const ComunicationUser &recipient);
    static QString deliveryLabel(Delivery d);
    // "12/15", or "-" before the outcome is known.
    static QString outcomeText(const Comunication &campaign);
    static QString createdText(const Comunication &campaign);
    static QString scheduledText(const Comunication &campaign);
    // The e-mail, else the phone, else "-".
    static QString contactText(const ComunicationUser &recipient);

    // The table's columns: two fixed ones at the ends, the rest by share.
    static constexpr int columnCount = 9;
    static constexpr int expandWidth = 20, deleteWidth = 40, cellGap = 12, sidePadding = 16;
    static constexpr std::array<int, columnCount> shares{0, 3, 2, 2, 2, 2, 2, 2, 0};
    // Lays the cells out in the table's columns (header and rows alike).
    static void layCells(QHBoxLayout *row, const std::array<QWidget *, columnCount> &cells);

signals:
    void deleteRequested(const velmaro::Comunication &campaign);
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildRecipients() const;

    Comunication _campaign;
    bool _expanded = false;
    QWidget *_line;
    uikit::Icon *_chevron = nullptr;
    uikit::Button *_delete;
    QWidget *_recipients = nullptr;
    std::array<QWidget *, columnCount> _cells{};
};

} // namespace velmaro
