#include "velmaro/frame/error_reason.h"

#include "velmaro_core/local/http_exception.h"

namespace velmaro {

namespace {

QString httpReason(const HttpException &e) {
    switch (e.kind()) {
    case HttpErrorKind::connectionError:
        return QStringLiteral("Il servizio locale non risponde");
    case HttpErrorKind::badCertificate:
        return QStringLiteral("Il certificato del servizio locale non è quello atteso");
    case HttpErrorKind::cancel:
        return QStringLiteral("Richiesta annullata");
    case HttpErrorKind::badResponse:
        // The service's own refusal, in its words.
        if (e.hasMessage() && !e.message().isEmpty()) return e.message();
        return QStringLiteral("Risposta non valida dal servizio locale");
    case HttpErrorKind::unknown:
        break;
    }
    return QStringLiteral("Errore di comunicazione con il servizio locale");
}

} // namespace

QString errorReason(const std::exception &error) {
    if (auto *wrapped = dynamic_cast<const WrappedError *>(&error))
        if (wrapped->cause()) return errorReason(wrapped->cause());
    if (auto *http = dynamic_cast<const HttpException *>(&error)) return httpReason(*http);
    if (auto *own = dynamic_cast<const Exception *>(&error))
        if (!own->message().isEmpty()) return own->message();
    return QStringLiteral("Errore imprevisto");
}

QString errorReason(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorReason(e);
    } catch (...) {
    }
    return QStringLiteral("Errore imprevisto");
}

} // namespace velmaro
