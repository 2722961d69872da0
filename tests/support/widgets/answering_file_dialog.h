#pragma once

#include "velmaro/frame/open_file_dialog.h"
#include "velmaro_core/util/errors.h"

#include <optional>

namespace testsupport {

// The open-file dialog answering in the desk's place: the path the test
// chose (none is "Annulla"), or a failure to show the dialog at all.
class AnsweringFileDialog : public velmaro::OpenFileDialog {
public:
    QCoro::Task<std::optional<QString>> pickFile(QWidget *) override {
        ++asked;
        if (fails) throw velmaro::Exception(QStringLiteral("no dialog"));
        co_return answer;
    }

    std::optional<QString> answer;
    bool fails = false;
    int asked = 0;
};

} // namespace testsupport
