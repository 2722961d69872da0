#pragma once

#include "velmaro/frame/csv_utils.h"

#include <memory>
#include <optional>

namespace testsupport {

// The folder dialog of an export, answering what the test says (none is
// "Annulla"), counting how often it was asked.
class AnsweringFolderPicker : public velmaro::CsvUtils::FolderPicker {
public:
    explicit AnsweringFolderPicker(std::optional<QString> answer, int *asked = nullptr)
        : _answer(std::move(answer)), _asked(asked) {}
    std::optional<QString> pickFolder() override {
        if (_asked) ++*_asked;
        return _answer;
    }

    // Installed for the whole program until a test puts the system's back.
    static void install(std::optional<QString> answer, int *asked = nullptr) {
        velmaro::CsvUtils::setFolderPicker(
            std::make_unique<AnsweringFolderPicker>(std::move(answer), asked));
    }

private:
    std::optional<QString> _answer;
    int *_asked;
};

} // namespace testsupport
