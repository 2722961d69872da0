#include "velmaro_core/repositories/user_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/record_io.h"

namespace velmaro {

QCoro::Task<QList<User>> UserRepository::list(ListArgs args) {
    QString path = QStringLiteral("/users?q=") + ApiService::queryValue(args.q);
    if (args.filter) path += u'&' + args.filter->toQueryParameters();
    co_return records::listFromAnswer<User>(co_await ApiService::instance().getRaw(path));
}

QCoro::Task<std::optional<User>> UserRepository::get(int id) {
    co_return records::optionalFrom<User>(
        co_await ApiService::instance().get(QStringLiteral("/users/%1").arg(id)));
}

QCoro::Task<std::optional<User>> UserRepository::getUserByEmail(QString email) {
    co_return records::optionalFrom<User>(co_await ApiService::instance().get(
        QStringLiteral("/users/emails/") + ApiService::pathSegment(email)));
}

QCoro::Task<QList<User>> UserRepository::insert(QList<User> users) {
    co_return records::listFrom<User>(
        co_await ApiService::instance().post(QStringLiteral("/users"), records::arrayOf(users)));
}

QCoro::Task<User> UserRepository::update(User user) {
    co_return User::fromJson(
        co_await ApiService::instance().put(QStringLiteral("/users"), user.toJson()));
}

QCoro::Task<void> UserRepository::remove(int id) {
    co_await ApiService::instance().del(QStringLiteral("/users/%1").arg(id));
}

} // namespace velmaro
