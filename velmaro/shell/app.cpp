#include "velmaro/shell/app.h"

#include "ui_kit/feedback/toast_host.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/theme_provider.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QtDebug>
#include <QTranslator>
#include <QVBoxLayout>

namespace velmaro {

namespace {
// Italian is the program's only language; Qt's own texts (standard menus,
// dialogs) come from its Italian translations.
void useItalian() {
    static bool done = false;
    if (done) return;
    done = true;
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        qWarning() << "Qt's Italian texts were not found";
}

void followTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    followThemeProvider(themeProvider());
}
} // namespace

App::App(QWidget *parent) : QWidget(parent) {
    useItalian();
    setLocale(QLocale());
    followTheme();
    setAutoFillBackground(true);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    navigatorKey().install(this);
}

void App::setHome(QWidget *home) {
    if (_home) {
        _layout->removeWidget(_home);
        _home->hide();
        _home->deleteLater();
    }
    _home = home;
    _layout->addWidget(home);
    home->show();
    // The toasts stay above whatever screen is shown.
    if (auto *toasts = navigatorKey().toastHost()) toasts->raise();
}

} // namespace velmaro
