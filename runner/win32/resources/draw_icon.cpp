// Draws the programs' icon (program.ico, resource 101 of each executable):
// the V of the program's logo on its blue, at the sizes Windows asks for.
// Run by hand when the icon changes; the build only compiles program.ico in:
//   g++ -std=c++20 -fPIC draw_icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_icon
//   QT_QPA_PLATFORM=offscreen /tmp/draw_icon program.ico [/tmp/icon_sizes.png]
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

namespace {

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit grid; the smallest sizes get a thicker stroke and a
    // tighter corner so the V stays legible.
    p.scale(size / 64.0, size / 64.0);
    const double inset = size <= 24 ? 1 : 3;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x44, 0xCC));
    p.drawRoundedRect(QRectF(inset, inset, 64 - 2 * inset, 64 - 2 * inset), 14, 14);
    QPen stroke(Qt::white, size <= 24 ? 9 : 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    QPainterPath v;
    v.moveTo(19, 22);
    v.lineTo(31, 45);
    v.lineTo(46, 17);
    p.drawPath(v);
    return image;
}

void put16(QByteArray &out, quint16 value) {
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), 2);
}
void put32(QByteArray &out, quint32 value) {
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), 4);
}

// A 32-bit bottom-up bitmap with its AND mask, the form every Windows reads.
QByteArray bitmapEntry(const QImage &image) {
    const int n = image.width();
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(n));
    put32(out, quint32(2 * n)); // the colours and the mask, one above the other
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    const int maskRow = ((n + 31) / 32) * 4;
    put32(out, quint32(n * n * 4 + maskRow * n));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x)
            put32(out, image.pixel(x, y));
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < n; ++x)
            if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

QByteArray pngEntry(const QImage &image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QList<int> sizes{16, 20, 24, 32, 40, 48, 64, 256};
    QList<QByteArray> entries;
    for (int size : sizes)
        entries << (size == 256 ? pngEntry(draw(size)) : bitmapEntry(draw(size)));

    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1); // icon
    put16(ico, quint16(sizes.size()));
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(sizes[i] == 256 ? 0 : sizes[i]));
        ico.append(char(0));
        ico.append(char(0));
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, quint32(entries[i].size()));
        put32(ico, offset);
        offset += quint32(entries[i].size());
    }
    for (const QByteArray &entry : entries)
        ico += entry;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(ico);
    if (argc < 3) return 0;
    // A picture of every size, for the eye.
    QImage sheet(16 + 20 + 24 + 32 + 40 + 48 + 64 + 256 + 90, 266, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int x = 5;
    for (int size : sizes) {
        p.drawImage(x, 5, draw(size));
        x += size + 10;
    }
    p.end();
    sheet.save(QString::fromLocal8Bit(argv[2]));
    return 0;
}
