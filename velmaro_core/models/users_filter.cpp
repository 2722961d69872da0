#include "velmaro_core/models/users_filter.h"

#include <QUrl>

namespace velmaro {

namespace {

bool flag(const Json &j, std::string_view key) {
    return json::optional<bool>(j, key).value_or(false);
}

QString warningNames(const std::vector<ValidationResponseWarnings> &list) {
    QStringList names;
    for (auto w : list)
        names << enumName(w);
    return names.join(u',');
}

QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QString text(const std::optional<int> &v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}

QString text(const std::optional<QString> &v) { return v.value_or(QStringLiteral("null")); }

} // namespace

UsersFilter UsersFilter::fromJson(const Json &j) {
    std::vector<ValidationResponseWarnings> warnings;
    if (const auto raw = json::optional<std::vector<QString>>(j, "validationResponseWarnings")) {
        for (const auto &name : *raw)
            warnings.push_back(validationResponseWarningsFromString(name));
    }
    return UsersFilter{
        .name = json::optional<QString>(j, "name"),
        .hasEmail = flag(j, "hasEmail"),
        .hasPhone = flag(j, "hasPhone"),
        .hasFendra = flag(j, "hasFendra"),
        .hasPublicNote = flag(j, "hasPublicNote"),
        .hasPrivateNote = flag(j, "hasPrivateNote"),
        .isArchived = flag(j, "isArchived"),
        .isFlagged = flag(j, "isFlagged"),
        .isForceBlocked = flag(j, "isForceBlocked"),
        .courseId = json::optional<int>(j, "courseId"),
        .idleDays = json::optional<int>(j, "idleDays"),
        .gender = json::optional<QString>(j, "gender"),
        .yearsRange = IntFilterRange::fromQueryParameters(j).value_or(IntFilterRange{}),
        .creation = json::optional<int>(j, "creation"),
        .validationResponseWarnings = warnings,
    };
}

Json UsersFilter::toJson() const {
    Json j = Json::object();
    j["name"] = json::value(name);
    j["hasEmail"] = hasEmail;
    j["hasFendra"] = hasFendra;
    j["hasPhone"] = hasPhone;
    j["hasPrivateNote"] = hasPrivateNote;
    j["hasPublicNote"] = hasPublicNote;
    j["isFlagged"] = isFlagged;
    j["isArchived"] = isArchived;
    j["isForceBlocked"] = isForceBlocked;
    j["courseId"] = json::value(courseId);
    j["gender"] = json::value(gender);
    j["yearsRange"] = json::value(yearsRange.toQueryParameters());
    j["idleDays"] = json::value(idleDays);
    j["creation"] = json::value(creation);
    j["validationResponseWarnings"] = json::value(validationResponseWarnings);
    return j;
}

QString UsersFilter::toQueryParameters() const {
    const std::pair<const char *, QString> pairs[] = {
        {"courseId", text(courseId)},
        {"hasEmail", text(hasEmail)},
        {"hasFendra", text(hasFendra)},
        {"hasPhone", text(hasPhone)},
        {"hasPublicNote", text(hasPublicNote)},
        {"hasPrivateNote", text(hasPrivateNote)},
        {"isArchived", text(isArchived)},
        {"isFlagged", text(isFlagged)},
        {"isForceBlocked", text(isForceBlocked)},
        {"idleDays", text(idleDays)},
        {"yearsRange", yearsRange.toQueryParameters()},
        {"gender", text(gender)},
        {"creation", text(creation)},
        {"validationResponseWarnings", validationResponseWarnings
                                           ? warningNames(*validationResponseWarnings)
                                           : QStringLiteral("null")},
    };
    QStringList out;
    for (const auto &[key, value] : pairs)
        out << QString::fromLatin1(key) + u'=' +
                   QString::fromLatin1(QUrl::toPercentEncoding(value));
    return out.join(u'&');
}

bool UsersFilter::isClear() const {
    return !hasEmail && !hasPhone && !hasFendra && !hasPublicNote && !hasPrivateNote &&
           !isArchived && !isFlagged && !isForceBlocked && !courseId && !idleDays && !gender &&
           yearsRange.isEmpty() && !creation && !validationResponseWarnings;
}

QStringList UsersFilter::_comparedValues() const {
    const Json all = toJson(); // items() must not outlive the map
    QStringList out;
    for (const auto &[key, value] : all.items())
        if (key != "name") out << json::textForm(value);
    return out;
}

bool UsersFilter::operator==(const UsersFilter &other) const {
    return _comparedValues() == other._comparedValues();
}

size_t UsersFilter::hash() const { return qHash(_comparedValues()); }

} // namespace velmaro
