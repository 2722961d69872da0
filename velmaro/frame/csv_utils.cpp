#include "velmaro/frame/csv_utils.h"

#include "velmaro/frame/navigator_key.h"
#include "velmaro_core/util/csv.h"

#include <QFileDialog>

namespace velmaro {

namespace {

class SystemFolderPicker : public CsvUtils::FolderPicker {
public:
    std::optional<QString> pickFolder() override {
        const QString folder = QFileDialog::getExistingDirectory(navigatorKey().window());
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    }
};

std::unique_ptr<CsvUtils::FolderPicker> &installedPicker() {
    static std::unique_ptr<CsvUtils::FolderPicker> picker;
    return picker;
}

} // namespace

QString CsvUtils::exportToCsv(const QList<Json> &rows, const QString &name, const QString &folder) {
    return csv::writeFile(rows, name, folder);
}

QString CsvUtils::exportToCsv(const QByteArray &content, const QString &name,
                              const QString &folder) {
    return csv::writeFile(content, name, folder);
}

std::optional<QString> CsvUtils::pickFolder() {
    auto &picker = installedPicker();
    if (!picker) picker = std::make_unique<SystemFolderPicker>();
    return picker->pickFolder();
}

void CsvUtils::setFolderPicker(std::unique_ptr<FolderPicker> picker) {
    installedPicker() = std::move(picker);
}

} // namespace velmaro
