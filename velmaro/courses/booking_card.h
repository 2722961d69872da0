#pragma once

#include "velmaro_core/models/booking.h"
#include "velmaro_core/models/shift.h"
#include "velmaro_core/models/user.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// One booking of the selected day: the member, the shift and the date, the
// status, and the buttons that mark it used and delete it.
class BookingCard : public QWidget {
    Q_OBJECT
public:
    // Without a member or a shift the card names the booking's ids instead.
    BookingCard(const Booking &booking, std::shared_ptr<User> member, std::optional<Shift> shift,
                QWidget *parent = nullptr);

    const Booking &booking() const { return _booking; }
    QString nameText() const;
    QString shiftText() const;
    QString dateText() const;
    QString statusText() const;
    // The chip's colour, of its tint and border.
    QColor statusColor() const;
    // The chip's text: the status colour, a shade apart where it would not
    // read on the tint (on the light card both, "Usata" on the dark one).
    QColor statusTextColor() const;
    // Only for a confirmed booking.
    uikit::Button *markUsedButton() const { return _markUsed; }
    uikit::Button *deleteButton() const { return _delete; }

    // Name and surname joined by a blank, an absent part empty, trimmed.
    static QString memberName(const User &member);

    static constexpr QRgb confirmedArgb = 0xFF43A047;
    static constexpr QRgb usedArgb = 0xFF1E88E5;
    static constexpr QRgb confirmedLightTextArgb = 0xFF357D38;
    static constexpr QRgb usedLightTextArgb = 0xFF1670BF;
    static constexpr QRgb usedDarkTextArgb = 0xFF278DE6;

signals:
    void markUsedRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Booking _booking;
    uikit::Text *_name, *_shift, *_date, *_status;
    uikit::Button *_markUsed = nullptr;
    uikit::Button *_delete;
};

} // namespace velmaro
