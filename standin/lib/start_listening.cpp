#include "standin/lib/start_listening.h"

#include <QtDebug>

#include <exception>

namespace standin {

int startListening(const QString &port, const std::function<quint16()> &start) {
    quint16 listening = 0;
    try {
        listening = start();
    } catch (const std::exception &e) {
        qCritical("%s", e.what());
        return 2;
    }
    if (!listening) {
        qCritical("cannot listen on 127.0.0.1:%s (is the port in use?)", qPrintable(port));
        return 1;
    }
    return 0;
}

} // namespace standin
