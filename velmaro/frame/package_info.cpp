#include "velmaro/frame/package_info.h"

namespace velmaro {

PackageInfo &packageInfo() {
    static PackageInfo info;
    return info;
}

} // namespace velmaro
