#include "velmaro_core/util/errors.h"

namespace velmaro {

QString errorText(const std::exception &e) {
    if (auto own = dynamic_cast<const Exception *>(&e)) return own->text();
    // A toast never shows an empty text.
    const QString what = QString::fromUtf8(e.what());
    return what.isEmpty() ? QStringLiteral("Errore sconosciuto") : what;
}

QString errorText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return errorText(ex);
    } catch (...) {
    }
    return QStringLiteral("Errore sconosciuto");
}

} // namespace velmaro
