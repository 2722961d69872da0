#include "velmaro_core/util/user_text.h"

#include <QtDebug>

namespace velmaro {

namespace {

const QString unexpected = QStringLiteral("Errore imprevisto");

QString reasonOf(const std::exception &e) {
    auto own = dynamic_cast<const Exception *>(&e);
    if (!own) return unexpected;
    const QString reason = own->reason();
    // A toast never shows an empty text.
    return reason.isEmpty() ? QStringLiteral("Errore sconosciuto") : reason;
}

QString reasonOf(const std::exception_ptr &e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return reasonOf(ex);
    } catch (...) {
    }
    return unexpected;
}

} // namespace

QString WrappedError::reason() const { return _cause ? reasonOf(_cause) : message(); }

QString userText(const std::exception &e) {
    QString technical = errorText(e);
    if (auto detailed = dynamic_cast<const DetailedError *>(&e))
        technical += QStringLiteral(" (") + detailed->detail() + u')';
    qWarning().noquote() << "error:" << technical;
    return reasonOf(e);
}

QString userText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return userText(ex);
    } catch (...) {
    }
    qWarning().noquote() << "error: not a std::exception";
    return unexpected;
}

QString userText(const QString &textForm) {
    for (const QLatin1String prefix :
         {QLatin1String("Exception: "), QLatin1String("FormatException: ")})
        if (textForm.startsWith(prefix)) return textForm.mid(prefix.size());
    return textForm;
}

} // namespace velmaro
