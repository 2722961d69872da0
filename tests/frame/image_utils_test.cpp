#include "tests/support/async.h"
#include "velmaro/frame/image_utils.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

using velmaro::ImageUtils;

namespace {

QByteArray encode(const QImage &image, const char *format,
                  QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x2f6fb0));
    QPainter p(&image);
    p.setBrush(QColor(0xf2c14e));
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return image;
}

struct Decoded {
    QByteArray format;
    QImage image;
};

Decoded decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Decoded out{reader.format(), {}};
    out.image = reader.read();
    return out;
}

QByteArray compress(const QByteArray &bytes) {
    return testsupport::runTask(ImageUtils::compress(bytes));
}

struct SizeCase {
    const char *name;
    int width, height;
    const char *format;
    QImageIOHandler::Transformations turn;
    int expectedWidth, expectedHeight;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class Compress : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Compress, ShrinksToTheWidthAndEncodesJpeg) {
    const auto c = GetParam();
    const QByteArray out = compress(encode(picture(c.width, c.height), c.format, c.turn));
    const Decoded d = decode(out);
    EXPECT_EQ(d.format, "jpeg");
    EXPECT_EQ(d.image.size(), QSize(c.expectedWidth, c.expectedHeight));
}

constexpr auto none = QImageIOHandler::TransformationNone;
constexpr auto rotate90 = QImageIOHandler::TransformationRotate90;

INSTANTIATE_TEST_SUITE_P(
    Sizes, Compress,
    ::testing::Values(SizeCase{"wide", 1440, 900, "png", none, 720, 450},
                      SizeCase{"roundedDown", 2000, 1001, "png", none, 720, 360},
                      SizeCase{"smallPngKeepsItsSize", 700, 500, "png", none, 700, 500},
                      SizeCase{"exactlyTheWidth", 720, 300, "jpeg", none, 720, 300},
                      SizeCase{"bmp", 1000, 10, "bmp", none, 720, 7},
                      SizeCase{"webp", 800, 400, "webp", none, 720, 360},
                      SizeCase{"thinStripKeepsARow", 20000, 2, "png", none, 720, 1},
                      // Turned by its orientation tag first: sized as it is seen.
                      SizeCase{"portraitSeenNarrow", 1000, 600, "jpeg", rotate90, 600, 1000},
                      SizeCase{"portraitShrunk", 1600, 900, "jpeg", rotate90, 720, 1280}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CompressInput, WhatIsNoPictureComesBackUnchanged) {
    const QByteArray png = encode(picture(100, 80), "png");
    const QByteArray inputs[] = {
        QByteArray("Questo non è un'immagine: è solo testo.\n"),
        QByteArray(),
        png.left(40), // a PNG cut short
        QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='900' height='10'/>"),
    };
    for (const auto &input : inputs)
        EXPECT_EQ(compress(input), input) << input.left(20).toStdString();
}

// Each destination column takes the source column x * width / 720: on a
// picture of two-pixel-wide pairs (red, blue) every column taken is red; an
// averaging resize would give purple.
TEST(CompressInput, SamplesNearestNeighbours) {
    QImage stripes(1440, 16, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
    const QImage out = decode(compress(encode(stripes, "png"))).image;
    ASSERT_EQ(out.width(), 720);
    for (int x = 0; x < out.width(); x += 37) {
        const QColor c = out.pixelColor(x, out.height() / 2);
        EXPECT_GT(c.red(), 180) << x;
        EXPECT_LT(c.blue(), 60) << x;
    }
}

// Baseline (SOF0) with the standard luminance table scaled to 60 %, which is
// quality 70: its first entries in zigzag order, 16, 11, 12, become 10, 7, 7.
TEST(CompressInput, BaselineJpegAtQualitySeventy) {
    const QByteArray out = compress(encode(picture(900, 600), "png"));
    ASSERT_TRUE(out.startsWith("\xff\xd8"));
    EXPECT_TRUE(out.contains("\xff\xc0"));
    EXPECT_FALSE(out.contains("\xff\xc2"));
    const qsizetype dqt = out.indexOf("\xff\xdb");
    ASSERT_GE(dqt, 0);
    const auto entry = [&](int i) { return quint8(out[dqt + 5 + i]); };
    EXPECT_EQ(quint8(out[dqt + 4]) & 0x0f, 0); // table 0, 8-bit entries
    EXPECT_EQ(entry(0), 10);
    EXPECT_EQ(entry(1), 7);
    EXPECT_EQ(entry(2), 7);
}

} // namespace
