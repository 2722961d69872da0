#include "velmaro_core/enums/booking_result.h"
#include "velmaro_core/models/booking.h"
#include "velmaro_core/models/comunication.h"
#include "velmaro_core/models/gym.h"

#include "tests/records/record_test_helpers.h"

#include <gtest/gtest.h>

using namespace velmaro;
using testsupport::compact;
using testsupport::failureOf;
using testsupport::parseJson;
using testsupport::roundTrip;

namespace {

TEST(ComunicationJson, RoundTripsWithRecipients) {
    const char *in =
        R"({"success":1,"type":"app","status":"active","createdAt":"2024-06-01T08:00:00Z",
        "scheduledAt":"2024-06-02T09:30:00","users":[
            {"name":"Anna","surname":"Rossi","email":"anna@example.it","phone":"333","delivered":true},
            {"name":"Luca","surname":"Bianchi","delivered":false},
            {"surname":"Verdi","name":"Ugo"}],
        "attachmentUrl":null,"description":"Orari estivi","name":"Estate","id":12,"gymId":"g1"})";
    const char *out = R"({"id":12,"name":"Estate","description":"Orari estivi","attachmentUrl":null,
        "users":[
            {"name":"Anna","surname":"Rossi","email":"anna@example.it","phone":"333","delivered":true},
            {"name":"Luca","surname":"Bianchi","email":null,"phone":null,"delivered":false},
            {"name":"Ugo","surname":"Verdi","email":null,"phone":null,"delivered":null}],
        "scheduledAt":"2024-06-02T09:30:00.000","createdAt":"2024-06-01T08:00:00.000Z",
        "status":"active","type":"app","success":1})";
    EXPECT_EQ(roundTrip<Comunication>(parseJson(in)), compact(out));
}

TEST(ComunicationJson, MinimalCampaignAndTextForm) {
    const auto c = Comunication::fromJson(
        parseJson(R"({"name":"Promo","status":"scheduled","type":"email","users":null})"));
    EXPECT_TRUE(c.users.empty());
    EXPECT_EQ(c.toString().toStdString(),
              "{id: null, name: Promo, description: null, attachmentUrl: null, users: [], "
              "scheduledAt: null, createdAt: null, status: scheduled, type: email, "
              "success: null}");
    const ComunicationUser u{.name = "Anna", .surname = "Rossi"};
    EXPECT_EQ(u.toString().toStdString(),
              "{name: Anna, surname: Rossi, email: null, phone: null, delivered: null}");
}

TEST(ComunicationChannel, LabelIsNotTheWireName) {
    struct Case {
        ComunicationChannel channel;
        const char *name;
        const char *label;
    } cases[] = {{ComunicationChannel::whatsapp, "whatsapp", "WhatsApp"},
                 {ComunicationChannel::email, "email", "Email"},
                 {ComunicationChannel::app, "app", "Notifica app"}};
    for (const auto &c : cases) {
        EXPECT_EQ(toString(c.channel).toStdString(), c.label);
        EXPECT_EQ(json::value(c.channel), Json(c.name));
        EXPECT_EQ(comunicationChannelFromString(QString::fromLatin1(c.name)), c.channel);
    }
    EXPECT_EQ(comunicationStatusFromString(QStringLiteral("completed")),
              ComunicationStatus::completed);
    EXPECT_EQ(bookingStatusFromString(QStringLiteral("used")), BookingStatus::used);
    EXPECT_EQ(enumNameList<BookingResult>().toStdString(),
              "ok, full, alreadyBooked, invalidDate, unauthorized, userNotFound");
}

TEST(BookingJson, ReadsTheCourseFromTheJoinedShift) {
    const auto b = Booking::fromJson(parseJson(
        R"({"id":40,"gymId":"g1","shiftId":9,"userId":7,"shiftDateTime":"2024-06-04T18:30:00Z",
            "bookedAt":"2024-06-01T10:00:00.123Z","status":"used",
            "shifts":{"courseId":4,"dayOfWeek":2}})"));
    EXPECT_EQ(b.id, 40);
    EXPECT_EQ(b.gymId, QStringLiteral("g1"));
    EXPECT_EQ(b.shiftId, 9);
    EXPECT_EQ(b.userId, 7);
    EXPECT_EQ(b.courseId, 4);
    EXPECT_EQ(b.shiftDateTime, DateTime::fromUtc(2024, 6, 4, 18, 30));
    EXPECT_EQ(b.bookedAt, DateTime::fromUtc(2024, 6, 1, 10, 0, 0, 123));
    EXPECT_EQ(b.status, BookingStatus::used);
}

TEST(HostedRecords, ReadFailures) {
    const std::string booking = R"("id":40,"gymId":"g1","shiftId":9,"userId":7,
        "shiftDateTime":"2024-06-04T18:30:00Z","bookedAt":"2024-06-01T10:00:00Z")";
    auto readBooking = [&](const std::string &rest) {
        return [=] { Booking::fromJson(parseJson(("{" + booking + rest + "}").c_str())); };
    };
    struct Case {
        std::function<void()> read;
        const char *message;
    } cases[] = {
        {readBooking(R"(,"status":"confirmed")"), "Missing shifts.courseId in booking 40"},
        {readBooking(R"(,"status":"confirmed","shifts":null)"),
         "Missing shifts.courseId in booking 40"},
        {readBooking(R"(,"status":"confirmed","shifts":{"id":9})"),
         "Missing shifts.courseId in booking 40"},
        {readBooking(R"(,"status":"confirmed","shifts":{"courseId":"4"})"),
         "Key \"courseId\": expected int, found String"},
        {readBooking(R"(,"status":"cancelled","shifts":{"courseId":4})"),
         "BookingStatus sconosciuto: cancelled"},
        {readBooking(R"(,"shifts":{"courseId":4})"), "Missing required key \"status\""},
        {[] { Comunication::fromJson(parseJson(R"({"name":"A","status":"draft","type":"app"})")); },
         "CampaignStatus sconosciuto: draft"},
        {[] {
             Comunication::fromJson(parseJson(R"({"name":"A","status":"active","type":"sms"})"));
         },
         "CampaignType sconosciuto: sms"},
        {[] { Comunication::fromJson(parseJson(R"({"name":"A","status":1,"type":"app"})")); },
         "Key \"status\": expected String, found int"},
        {[] {
             Comunication::fromJson(parseJson(
                 R"({"name":"A","status":"active","type":"app","users":[{"name":"B"}]})"));
         },
         "Missing required key \"surname\""},
        {[] {
             ComunicationUser::fromJson(parseJson(R"({"name":"A","surname":"B","delivered":1})"));
         },
         "Key \"delivered\": expected bool, found int"},
        {[] { Gym::fromJson(QStringLiteral("g1"), parseJson(R"({"city":"Roma"})")); },
         "Missing required key \"name\""},
        {[] {
             Gym::fromJson(QStringLiteral("g1"),
                           parseJson(R"({"name":"A","openingHours":{"monday":{"open":"08:00"}}})"));
         },
         "Missing required key \"close\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.read), c.message);
}

TEST(GymJson, KeepsTheOpeningHoursInOrderAndTheGivenId) {
    const char *in = R"({"name":"Palestra Sole","city":"Roma","instagram":"@sole","gymId":"ignored",
        "openingHours":{"sunday":null,"monday":{"open":"08:00","close":"22:00"}}})";
    const Gym g = Gym::fromJson(QStringLiteral("g1"), parseJson(in));
    ASSERT_TRUE(g.openingHours.has_value());
    ASSERT_EQ(g.openingHours->size(), 2u);
    EXPECT_EQ((*g.openingHours)[0].day, QStringLiteral("sunday"));
    EXPECT_FALSE((*g.openingHours)[0].hours.has_value());
    EXPECT_EQ((*g.openingHours)[1].hours->close, QStringLiteral("22:00"));
    EXPECT_EQ(g.toJson().dump(),
              compact(R"({"gymId":"g1","name":"Palestra Sole","encodedImage":null,"address":null,
                  "city":"Roma","phone":null,"email":null,"website":null,"instagram":"@sole",
                  "description":null,
                  "openingHours":{"sunday":null,"monday":{"open":"08:00","close":"22:00"}}})"));
    EXPECT_TRUE(
        Gym::fromJson(QString(), parseJson(R"({"name":"A"})")).toJson()["openingHours"].is_null());
}

} // namespace
