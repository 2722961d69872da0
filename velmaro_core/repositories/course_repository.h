#pragma once

#include "velmaro_core/local/local_stream.h"
#include "velmaro_core/models/course.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

namespace velmaro {

// Courses (with their shifts) on the local backend, and their live stream.
class CourseRepository {
public:
    static QCoro::Task<QList<Course>> list();
    static QCoro::Task<QList<Course>> insert(QList<Course> courses);
    // PUT /courses/ (the id travels in the body); gives back the given course.
    static QCoro::Task<Course> update(Course course);
    static QCoro::Task<void> remove(int id);

    // wss://host:port/stream/courses with the address ApiService holds now.
    // Every message is the whole list; dropping the stream closes it.
    static std::unique_ptr<ListStream<Course>> stream();
};

} // namespace velmaro
