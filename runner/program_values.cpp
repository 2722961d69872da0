#include "runner/program_values.h"

namespace runner {

const ProgramValues &velmaroValues() {
    static const ProgramValues values{
        VELMARO_PROGRAM_NAME,
        "Velmaro",
        VELMARO_VERSION_TEXT,
        FirstShow::Maximized,
        true,
        {"deep links", "camera", "file dialogs", "folder picker", "printing", "URL launcher"},
        false};
    return values;
}

const ProgramValues &sorvikValues() {
    // One monitor at a time: two would show and speak every entry twice.
    static const ProgramValues values{SORVIK_PROGRAM_NAME,
                                      "Sorvik",
                                      SORVIK_VERSION_TEXT,
                                      FirstShow::Normal,
                                      true,
                                      {"audio player", "screen information", "window manager"},
                                      true};
    return values;
}

const ProgramValues &quorraUpdaterValues() {
    static const ProgramValues values{QUORRA_UPDATER_PROGRAM_NAME,
                                      "quorra_updater",
                                      QUORRA_UPDATER_VERSION_TEXT,
                                      FirstShow::None,
                                      false,
                                      {"screen information", "window manager", "taskbar progress"},
                                      false};
    return values;
}

} // namespace runner
