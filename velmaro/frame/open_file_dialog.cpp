#include "velmaro/frame/open_file_dialog.h"

#include "ui_kit/overlays/completion.h"

#include <QDir>
#include <QFileDialog>

namespace velmaro {

namespace {
class SystemOpenFileDialog : public OpenFileDialog {
public:
    QCoro::Task<std::optional<QString>> pickFile(QWidget *parent) override {
        return _pick(parent, {});
    }
    QCoro::Task<std::optional<QString>> pickImage(QWidget *parent) override {
        return _pick(parent, QStringLiteral("Immagini (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    }

private:
    static QCoro::Task<std::optional<QString>> _pick(QWidget *parent, QString filter) {
        // Opened without a nested event loop; it deletes itself once closed.
        auto *dialog = new QFileDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!filter.isEmpty()) dialog->setNameFilter(filter);
        dialog->setWindowModality(Qt::WindowModal);
        uikit::Completion<std::optional<QString>> chosen;
        QObject::connect(dialog, &QFileDialog::finished, dialog,
                         [dialog, chosen](int result) mutable {
                             const QStringList files = dialog->selectedFiles();
                             if (result == QDialog::Accepted && !files.isEmpty())
                                 chosen.complete(QDir::toNativeSeparators(files.first()));
                             else
                                 chosen.complete(std::nullopt);
                         });
        QObject::connect(dialog, &QObject::destroyed,
                         [chosen]() mutable { chosen.complete(std::nullopt); });
        dialog->open();
        co_return co_await chosen.wait();
    }
};
} // namespace

OpenFileDialog &OpenFileDialog::system() {
    static SystemOpenFileDialog dialog;
    return dialog;
}

} // namespace velmaro
