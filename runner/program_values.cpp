#include "runner/program_values.h"

namespace runner {

const ProgramValues &velmaroValues() {
    static const ProgramValues values{
        "velmaro",
        "Velmaro",
        "2.7.0+1",
        FirstShow::Maximized,
        true,
        {"deep links", "camera", "file dialogs", "folder picker", "printing", "URL launcher"}};
    return values;
}

const ProgramValues &sorvikValues() {
    static const ProgramValues values{
        "sorvik",          "Sorvik", "1.0.5+1",
        FirstShow::Normal, true,     {"audio player", "screen information", "window manager"}};
    return values;
}

const ProgramValues &quorraUpdaterValues() {
    static const ProgramValues values{"quorra_updater",
                                      "quorra_updater",
                                      "1.0.0+1",
                                      FirstShow::None,
                                      false,
                                      {"screen information", "window manager", "taskbar progress"}};
    return values;
}

} // namespace runner
