#pragma once

#include <QByteArray>

#include <QCoro/QCoroTask>

namespace velmaro {

// Pictures shrunk before they are uploaded: at most 720 pixels wide, always
// re-encoded as a baseline JPEG at quality 70. Runs on the UI thread.
class ImageUtils {
public:
    static constexpr int maxWidth = 720;
    static constexpr int jpegQuality = 70;

    // The bytes to upload. What is not a JPEG, PNG, GIF, WebP, BMP, TIFF, ICO
    // or TGA picture comes back unchanged; it never fails on bad input. A photo's orientation tag
    // is applied first, so a portrait shot is sized as it is seen. An animation keeps its first
    // frame.
    static QCoro::Task<QByteArray> compress(QByteArray bytes);
};

} // namespace velmaro
