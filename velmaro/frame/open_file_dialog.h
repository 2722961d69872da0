#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace velmaro {

// Asks the desk for one existing file of any type. Screens take one so that
// tests answer in its place.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    // The chosen file's full path; nothing when the desk cancels. Throws when
    // the dialog cannot be shown.
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget *parent) = 0;
    // One picture file (the platform's dialog lists only pictures); a dialog
    // that lists everything answers with pickFile.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget *parent) {
        return pickFile(parent);
    }

    // The platform's dialog.
    static OpenFileDialog &system();
};

} // namespace velmaro
