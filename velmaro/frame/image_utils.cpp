#include "velmaro/frame/image_utils.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace velmaro {

namespace {

// Nearest neighbours: destination column x takes source column
// x * width / 720, row y takes source row y * height / newHeight.
QImage shrink(const QImage &source) {
    const qint64 w = source.width(), h = source.height();
    // 720 / width * height, halves away from zero; never less than one row.
    const int height =
        std::max(1, int(std::round(double(ImageUtils::maxWidth) / double(w) * double(h))));
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(ImageUtils::maxWidth, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(src.constScanLine(int(y * h / height)));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < ImageUtils::maxWidth; ++x)
            to[x] = from[x * w / ImageUtils::maxWidth];
    }
    return out;
}

// The picture formats an upload may come in; others (drawings, icons of
// other systems) are left as they are.
bool isPictureFormat(const QByteArray &format) {
    static const QList<QByteArray> formats = {"jpeg", "jpg", "png",  "gif", "webp",
                                              "bmp",  "tif", "tiff", "ico", "tga"};
    return formats.contains(format.toLower());
}

QByteArray compressNow(const QByteArray &bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    if (!isPictureFormat(reader.format())) return bytes;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return bytes;

    if (image.width() > ImageUtils::maxWidth)
        image = shrink(image);
    else
        image = image.convertToFormat(QImage::Format_RGB32);

    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(ImageUtils::jpegQuality);
    if (!writer.write(image)) {
        qWarning() << "image compression: JPEG encoding failed:" << writer.errorString();
        return bytes;
    }
    return encoded;
}

} // namespace

QCoro::Task<QByteArray> ImageUtils::compress(QByteArray bytes) { co_return compressNow(bytes); }

} // namespace velmaro
