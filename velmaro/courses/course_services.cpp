#include "velmaro/courses/course_services.h"

#include "velmaro/frame/open_file_dialog.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/hosted/hosted_backend_client.h"

namespace velmaro {

CourseServices CourseServices::program() {
    CourseServices s;
    s.files = &OpenFileDialog::system();
    s.hosted = HostedBackendClient::isInitialized() ? &HostedBackendClient::instance() : nullptr;
    s.users = &usersListProvider();
    return s;
}

} // namespace velmaro
