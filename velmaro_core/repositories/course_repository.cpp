#include "velmaro_core/repositories/course_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/record_io.h"
#include "velmaro_core/repositories/record_stream.h"

namespace velmaro {

QCoro::Task<QList<Course>> CourseRepository::list() {
    co_return records::listFromAnswer<Course>(
        co_await ApiService::instance().getRaw(QStringLiteral("/courses")));
}

QCoro::Task<QList<Course>> CourseRepository::insert(QList<Course> courses) {
    co_return records::listFrom<Course>(co_await ApiService::instance().post(
        QStringLiteral("/courses"), records::arrayOf(courses)));
}

QCoro::Task<Course> CourseRepository::update(Course course) {
    co_await ApiService::instance().put(QStringLiteral("/courses/"), course.toJson());
    co_return course;
}

QCoro::Task<void> CourseRepository::remove(int id) {
    co_await ApiService::instance().del(QStringLiteral("/courses/%1").arg(id));
}

std::unique_ptr<ListStream<Course>> CourseRepository::stream() {
    return records::openListStream<Course>(QStringLiteral("/stream/courses"));
}

} // namespace velmaro
