#include "tests/support/widgets/screenshot.h"

#include "tests/support/widgets/widget_test.h"
#include "ui_kit/theme/theme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPixmap>

#include <cstdio>

namespace testsupport {

namespace {

bool sameTheme(const uikit::ThemeData &a, const uikit::ThemeData &b) {
    return a.brightness == b.brightness && a.palette.primary == b.palette.primary &&
           a.palette.background == b.palette.background &&
           a.palette.foreground == b.palette.foreground;
}

QString withoutThemeSuffix(QString name) {
    for (const QString &suffix : {QStringLiteral("_light"), QStringLiteral("_dark")})
        if (name.endsWith(suffix)) return name.chopped(suffix.size());
    return name;
}

QString shoot(QWidget *widget, const QString &name, const std::optional<PictureChecks> &checks) {
    settle();
    if (widget->isWindow() && widget->layout()) {
        widget->resize(widget->size().expandedTo(widget->layout()->totalSizeHint()));
        settle();
    }
    const QString dir = QStringLiteral(VELMARO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage picture = widget->grab().toImage();
    if (checks)
        for (const QString &fault : layoutFaults(widget, picture, *checks))
            ADD_FAILURE() << name.toStdString() << ": " << fault.toStdString();
    // The two runs of a test taken in either theme write the same files at
    // once: each writes its own and swaps it in whole.
    const QString temp = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    const bool saved = picture.save(temp, "PNG");
    const QImage written(temp, "PNG");
    const bool swapped = saved && std::rename(QFile::encodeName(temp).constData(),
                                              QFile::encodeName(path).constData()) == 0;
    if (!swapped) QFile::remove(temp);
    EXPECT_TRUE(swapped && written.size() == picture.size() && !picture.isNull())
        << "picture not written: " << path.toStdString();
    return path;
}

} // namespace

QString saveScreenshot(QWidget *widget, const QString &name,
                       const std::optional<PictureChecks> &checks) {
    const QList<uikit::ThemeData> themes = pictureThemes();
    if (themes.isEmpty() || !checks) return shoot(widget, name, checks);

    uikit::Theme &theme = uikit::Theme::instance();
    const uikit::ThemeData inForce = theme.data();
    bool programs = false;
    for (const uikit::ThemeData &t : themes)
        programs = programs || sameTheme(t, inForce);
    EXPECT_TRUE(programs) << name.toStdString() << ": taken outside the program's themes";

    const QString base = withoutThemeSuffix(name);
    QString pathInForce;
    for (const uikit::ThemeData &t : themes) {
        const bool current = sameTheme(t, inForce);
        // The theme in force may come second, after the first was switched to.
        if (!sameTheme(theme.data(), t)) theme.setData(t);
        const QString path =
            shoot(widget, base + QLatin1Char('_') + uikit::brightnessName(t.brightness), checks);
        if (current) pathInForce = path;
    }
    if (!sameTheme(theme.data(), inForce)) {
        theme.setData(inForce);
        settle();
    }
    return pathInForce;
}

} // namespace testsupport
