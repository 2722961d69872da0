#include "velmaro/settings/access_control_section.h"

#include "velmaro/settings/process_debug_console.h"
#include "velmaro_core/platform/shell_utils.h"

#include <QVBoxLayout>

namespace velmaro {

AccessControlSection::AccessControlSection(ProcessRunner &runner, QWidget *parent)
    : QWidget(parent) {
    _console = new ProcessDebugConsole(LocalService::accessControl(), runner);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_console);
}

} // namespace velmaro
