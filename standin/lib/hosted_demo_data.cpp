#include "standin/lib/hosted_demo_data.h"

#include "velmaro_core/models/shift.h"

#include <algorithm>

namespace standin {

using velmaro::DateTime;
using velmaro::Json;
using velmaro::Shift;

namespace {
std::string text(const QString &s) { return s.toStdString(); }
} // namespace

Json makeHostedDemoSeed(const Json &localDemo, const HostedDemoAccount &account, DateTime today) {
    const std::string gym = text(account.gymId);
    Json tables = Json::object();

    tables["gyms"] = Json::array(
        {Json{{"id", gym},
              {"name", "Palestra Aurora"},
              {"address", "Via dei Mille 12"},
              {"city", "Bologna"},
              {"phone", "051 123456"},
              {"email", "info@palestra-aurora.it"},
              {"website", "https://palestra-aurora.it"},
              {"instagram", "@palestra.aurora"},
              {"description", "Sala pesi, corsi e piscina nel centro di Bologna."},
              {"openingHours", Json{{"monday", {{"open", "07:00"}, {"close", "22:00"}}},
                                    {"tuesday", {{"open", "07:00"}, {"close", "22:00"}}},
                                    {"wednesday", {{"open", "07:00"}, {"close", "22:00"}}},
                                    {"thursday", {{"open", "07:00"}, {"close", "22:00"}}},
                                    {"friday", {{"open", "07:00"}, {"close", "21:00"}}},
                                    {"saturday", {{"open", "09:00"}, {"close", "13:00"}}},
                                    {"sunday", nullptr}}}}});

    // Shifts and members keep the local backend's ids.
    Json shifts = Json::array();
    for (const auto &course : localDemo.value("courses", Json::array()))
        for (const auto &s : course.value("shifts", Json::array()))
            shifts.push_back(Json{{"id", s["id"]},
                                  {"gymId", gym},
                                  {"courseId", course["id"]},
                                  {"maxSeats", s.value("maxSeats", Json())}});
    tables["shifts"] = shifts;

    Json users = Json::array();
    for (const auto &u : localDemo.value("users", Json::array()))
        users.push_back(Json{{"id", u["id"]},
                             {"name", u.value("name", Json())},
                             {"surname", u.value("surname", Json())},
                             {"email", u.value("email", Json())}});
    tables["users"] = users;

    // A token for every fifth member with an e-mail address.
    Json tokens = Json::array();
    for (size_t i = 0; i < users.size(); i += 5)
        if (users[i]["email"].is_string())
            tokens.push_back(Json{{"id", int(tokens.size()) + 1},
                                  {"token", "demo-token-" + std::to_string(i)},
                                  {"email", users[i]["email"]},
                                  {"gymId", gym}});

    // Bookings of the bookable shifts on their days of this week and the next,
    // at their start times, so the bookings tab opens on a full week: those
    // already past are used (one in four was not), the rest confirmed; a few
    // seats each, never the whole shift.
    Json bookings = Json::array();
    const QDate monday = today.date().addDays(1 - today.date().dayOfWeek());
    int bookingId = 1;
    size_t member = 0;
    for (const auto &course : localDemo.value("courses", Json::array()))
        for (const auto &s : course.value("shifts", Json::array())) {
            if (users.empty() || s.value("bookable", 0) != 1) continue;
            const Shift shift = Shift::fromJson(s);
            const int seats = shift.maxSeats.value_or(10);
            for (int week = 0; week < 2; ++week) {
                const QDate day = monday.addDays(7 * week + shift.dayOfWeek - 1);
                const DateTime when = DateTime::fromLocal(day.year(), day.month(), day.day(),
                                                          shift.start.hour(), shift.start.minute());
                const int count = std::min(
                    {seats - 1, 2 + (shift.id.value_or(0) * 5 + week * 3) % 6, int(users.size())});
                for (int k = 0; k < count; ++k) {
                    const Json &u = users[member++ % users.size()];
                    const bool used = when < today && bookingId % 4 != 0;
                    bookings.push_back(Json{{"id", bookingId++},
                                            {"gymId", gym},
                                            {"shiftId", s["id"]},
                                            {"userId", u["id"]},
                                            {"shiftDateTime", text(when.toIso8601())},
                                            {"bookedAt", text(today.toUtc().toIso8601())},
                                            {"status", used ? "used" : "confirmed"}});
                }
            }
        }
    tables["bookings"] = bookings;
    tables["notificationTokens"] = tokens;

    const std::string weekAgo = text(today.addDays(-7).toUtc().toIso8601());
    tables["comunications"] =
        Json::array({Json{{"id", 1},
                          {"name", "Orari estivi"},
                          {"description", "Da giugno la sala apre alle 8."},
                          {"attachmentUrl", nullptr},
                          {"scheduledAt", nullptr},
                          {"createdAt", weekAgo},
                          {"status", "completed"},
                          {"type", "email"},
                          {"success", 2},
                          {"gymId", gym}},
                     Json{{"id", 2},
                          {"name", "Nuovo corso di pilates"},
                          {"description", "Iscrizioni aperte in reception."},
                          {"attachmentUrl", nullptr},
                          {"scheduledAt", nullptr},
                          {"createdAt", text(today.addDays(-1).toUtc().toIso8601())},
                          {"status", "completed"},
                          {"type", "app"},
                          {"success", 1},
                          {"gymId", gym}}});
    Json recipients = Json::array();
    for (size_t i = 0; i < std::min<size_t>(users.size(), 3); ++i)
        recipients.push_back(Json{{"id", int(i) + 1},
                                  {"comunicationId", i < 2 ? 1 : 2},
                                  {"name", users[i]["name"]},
                                  {"surname", users[i]["surname"]},
                                  {"email", users[i]["email"]},
                                  {"phone", nullptr},
                                  {"delivered", true}});
    tables["comunicationUsers"] = recipients;

    tables["versions"] = Json::array({Json{{"id", 1},
                                           {"createdAt", weekAgo},
                                           {"version", "1.0.0"},
                                           {"changelog", "Prima versione."},
                                           {"url", nullptr},
                                           {"target", nullptr}}});

    Json seed = Json::object();
    seed["accounts"] = Json::array({Json{{"email", text(account.email)},
                                         {"password", text(account.password)},
                                         {"user_metadata", Json::object()}}});
    seed["tables"] = tables;
    seed["defaults"] =
        Json{{"comunications", {{"createdAt", "now"}}}, {"versions", {{"createdAt", "now"}}}};
    return seed;
}

} // namespace standin
