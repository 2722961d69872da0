// Draws the program's logo (data/assets/logo_white.png and logo_black.png).
// Run by hand when the logo changes; the build only bundles the PNGs:
//   g++ -std=c++20 -fPIC draw_logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_logo
//   QT_QPA_PLATFORM=offscreen /tmp/draw_logo ../fonts .
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
// Drawn at twice the size it is shown at.
constexpr int kScale = 2, kWidth = 300, kHeight = 84, kMark = 84;

void draw(const QString &path, const QColor &word, const QString &family) {
    QImage image(kWidth * kScale, kHeight * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);

    // The mark: a V of two strokes on the program's blue, the right one longer.
    const QRectF mark(0, 0, kMark, kMark);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x44, 0xCC));
    p.drawRoundedRect(mark, 22, 22);
    QPen stroke(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    QPainterPath v;
    v.moveTo(24, 27);
    v.lineTo(42, 60);
    v.lineTo(62, 22);
    p.drawPath(v);

    QFont font(family);
    font.setPixelSize(44);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(word);
    p.drawText(QRectF(kMark + 18, 0, kWidth - kMark - 18, kHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmaro"));
    p.end();
    image.save(path);
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString fonts = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int id =
        QFontDatabase::addApplicationFont(fonts + QStringLiteral("/Ubuntu_500Medium.ttf"));
    if (id < 0) return 1;
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    // logo_white goes on the light theme's white page, logo_black on the dark one.
    draw(out + QStringLiteral("/logo_white.png"), QColor(0x0F, 0x17, 0x2A), family);
    draw(out + QStringLiteral("/logo_black.png"), QColor(0xF8, 0xFA, 0xFC), family);
    return 0;
}
