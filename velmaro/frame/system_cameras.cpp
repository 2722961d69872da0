#include "velmaro/frame/system_cameras.h"

namespace velmaro {

QList<QCameraDevice> &systemCameras() {
    static QList<QCameraDevice> cameras;
    return cameras;
}

} // namespace velmaro
