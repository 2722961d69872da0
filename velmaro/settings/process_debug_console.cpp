#include "velmaro/settings/process_debug_console.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/platform/shell_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmaro {

namespace {
// The whole file, or its last maxShownBytes from the first whole line; none
// when it cannot be read.
std::optional<QString> readLog(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    const bool cut = size > ProcessDebugConsole::maxShownBytes;
    if (cut) file.seek(size - ProcessDebugConsole::maxShownBytes);
    QByteArray bytes = file.readAll();
    if (cut) bytes.remove(0, bytes.indexOf('\n') + 1);
    // Bytes that are not UTF-8 show as replacement marks rather than hiding the log.
    return QString::fromUtf8(bytes);
}
} // namespace

ProcessDebugConsole::ProcessDebugConsole(QString logFile, QString errorLogFile, Restart restart,
                                         QWidget *parent)
    : uikit::Card(parent), _logFile(std::move(logFile)), _errorLogFile(std::move(errorLogFile)),
      _restartService(std::move(restart)) {
    setPadding(16);
    body()->setSpacing(12);
    auto *title = new uikit::Text(QStringLiteral("  Console debug"), uikit::TextStyle::h4);
    _restart =
        new uikit::Button(QStringLiteral("Riavvia il servizio"), uikit::Button::Variant::secondary);
    _restart->setIconName(QStringLiteral("rotate-cw"));
    _mark = new uikit::Icon(QStringLiteral("circle-check"), 18, uikit::Role::success);
    body()->addLayout(uikit::row({uikit::Item(new uikit::Icon(QStringLiteral("terminal"), 18)),
                                  uikit::Item(title), uikit::Item::fill(), uikit::Item(_restart),
                                  uikit::Item(_mark)}));
    body()->addWidget(new uikit::Separator);

    _body = new QPlainTextEdit;
    _body->setReadOnly(true);
    _body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _body->setFrameShape(QFrame::NoFrame);
    _body->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    _body->setFont(mono);
    body()->addWidget(_body, 1);

    connect(_restart, &QPushButton::clicked, this, [this] {
        // One restart at a time: the button ignores presses while it runs.
        if (_restart->isLoading()) return;
        _runRestart();
    });
    rebuild();
}

ProcessDebugConsole::ProcessDebugConsole(const LocalService &service, ProcessRunner &runner,
                                         QWidget *parent)
    : ProcessDebugConsole(
          service.logFile, service.errorLogFile,
          [name = service.name, &runner] { return ShellUtils::restartService(name, runner); },
          parent) {}

void ProcessDebugConsole::rebuild() {
    _error = QFileInfo::exists(_errorLogFile);
    _mark->setName(_error ? QStringLiteral("circle-x") : QStringLiteral("circle-check"));
    _mark->setRole(_error ? uikit::Role::destructiveText : uikit::Role::success);

    std::optional<QString> text;
    if (QFileInfo::exists(_logFile)) {
        text = readLog(_logFile);
    } else if (_error) {
        text = readLog(_errorLogFile);
    }
    _body->setPlainText(text ? reversedLines(*text) : QStringLiteral("Log non disponibile"));
}

QString ProcessDebugConsole::bodyText() const { return _body->toPlainText(); }

QString ProcessDebugConsole::reversedLines(const QString &text) {
    QStringList lines = text.split(u'\n');
    std::reverse(lines.begin(), lines.end());
    return lines.join(u'\n');
}

QCoro::Task<void> ProcessDebugConsole::_runRestart() {
    QPointer<ProcessDebugConsole> self(this);
    _restart->setLoading(true);
    try {
        co_await _restartService();
        UiUtils::showValidToast(QStringLiteral("Servizio riavviato con successo"));
    } catch (...) {
        UiUtils::showDestructiveToast(std::current_exception());
    }
    if (!self) co_return;
    _restart->setLoading(false);
    rebuild();
}

} // namespace velmaro
