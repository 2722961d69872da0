#pragma once

#include <QCameraDevice>
#include <QList>

namespace velmaro {

// The cameras found at start (empty until `main` lists them); the camera
// screen uses the first.
QList<QCameraDevice> &systemCameras();

} // namespace velmaro
