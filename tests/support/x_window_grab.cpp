// Saves one window of the X display in $DISPLAY as a PNG:
//   x_window_grab <window id> <file.png>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: x_window_grab <window id> <file.png>\n");
        return 2;
    }
    const QPixmap picture =
        QGuiApplication::primaryScreen()->grabWindow(WId(args[1].toULongLong()));
    return !picture.isNull() && picture.save(args[2]) ? 0 : 1;
}
