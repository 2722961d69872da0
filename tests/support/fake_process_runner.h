#pragma once

#include "tests/support/gate.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/util/errors.h"

#include <map>
#include <optional>
#include <vector>

namespace testsupport {

// A process runner that records what it is asked to start and answers with
// the exit status the test chose, optionally held back by a gate.
class FakeProcessRunner : public velmaro::ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingFolder;
        bool awaited = false; // run() rather than startDetached()
    };

    std::vector<Call> calls;
    // Exit status of a run by its last argument (a service name); 0 otherwise.
    std::map<QString, int> exitCodes;
    // When set, every start fails with this reason.
    std::optional<QString> startFailure;
    // When set, runs end only once it is open.
    std::shared_ptr<Gate> gate;

    void startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingFolder) override {
        calls.push_back({program, arguments, workingFolder, false});
        if (startFailure) throw velmaro::Exception(*startFailure);
    }

    QCoro::Task<velmaro::ProcessResult> run(QString program, QStringList arguments,
                                            QString workingFolder) override {
        calls.push_back({program, arguments, workingFolder, true});
        if (startFailure) throw velmaro::Exception(*startFailure);
        co_await passThrough(gate);
        velmaro::ProcessResult result;
        const auto code = exitCodes.find(arguments.isEmpty() ? QString() : arguments.last());
        result.exitCode = code == exitCodes.end() ? 0 : code->second;
        co_return result;
    }

    // The last argument of every awaited run, in order.
    QStringList services() const {
        QStringList names;
        for (const Call &c : calls)
            if (c.awaited) names << c.arguments.value(c.arguments.size() - 1);
        return names;
    }
};

} // namespace testsupport
