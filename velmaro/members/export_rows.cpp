#include "velmaro/members/export_rows.h"

#include "velmaro/frame/csv_utils.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>

namespace velmaro {

void exportRows(const QList<Json> &rows, const QString &name) {
    try {
        const std::optional<QString> folder = CsvUtils::pickFolder();
        if (!folder) throw Exception(QStringLiteral("Nessuna cartella scelta"));
        CsvUtils::exportToCsv(rows, name, *folder);
    } catch (const std::exception &e) {
        qDebug() << "export of" << name << "failed:" << errorText(e);
        UiUtils::showDestructiveToast(QStringLiteral("Errore durante l'esportazione"));
        return;
    }
    UiUtils::showValidToast(QStringLiteral("Esportazione terminata con successo"));
}

} // namespace velmaro
