#include "velmaro/frame/path_opener.h"

#include "velmaro_core/util/errors.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmaro {

namespace {
class SystemPathOpener : public PathOpener {
public:
    void open(const QString &path) override {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            throw Exception(QStringLiteral("impossibile aprire ") + path);
    }
};
} // namespace

PathOpener &PathOpener::system() {
    static SystemPathOpener opener;
    return opener;
}

} // namespace velmaro
