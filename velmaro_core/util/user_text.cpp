#include "velmaro_core/util/user_text.h"

#include <QtDebug>

namespace velmaro {

QString userText(const std::exception &e) {
    auto own = dynamic_cast<const Exception *>(&e);
    QString technical = errorText(e);
    if (auto detailed = dynamic_cast<const DetailedError *>(&e))
        technical += QStringLiteral(" (") + detailed->detail() + u')';
    qWarning().noquote() << "error:" << technical;
    return own ? own->message() : QStringLiteral("Errore imprevisto");
}

QString userText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return userText(ex);
    } catch (...) {
    }
    return QStringLiteral("Errore sconosciuto");
}

QString userText(const QString &textForm) {
    for (const QLatin1String prefix :
         {QLatin1String("Exception: "), QLatin1String("FormatException: ")})
        if (textForm.startsWith(prefix)) return textForm.mid(prefix.size());
    return textForm;
}

} // namespace velmaro
