#include "standin/lib/hosted_backend.h"
#include "standin/lib/hosted_routes/route_support.h"

// Server functions: each call is recorded and answered as a test set it.
namespace standin {

using namespace hosted_routes;

void HostedBackend::setFunctionAnswer(const QString &name, int status, const Json &body) {
    _functionAnswers[name] = {status, body};
}

HostedBackend::Answer HostedBackend::_handleFunction(const HostedRecordedRequest &r,
                                                     const QString &name) {
    Answer a;
    Json body;
    try {
        body = velmaro::json::parse(r.body);
    } catch (const velmaro::JsonError &) {
        body = r.body.toStdString();
    }
    _calls.push_back({name, body, QString::fromUtf8(r.header("Authorization").mid(7))});
    emit functionCalled();
    const auto it = _functionAnswers.find(name);
    if (it != _functionAnswers.end()) {
        a.status = it->second.first;
        a.body = dumpJson(it->second.second);
    } else {
        a.body = R"({"success":true})";
    }
    return a;
}

} // namespace standin
