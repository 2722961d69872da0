#include "velmaro/members/city_picker_dialog.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "ui_kit/layout/list_row.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/frame/count_text.h"
#include "velmaro_core/services/city_utils.h"

#include <QAbstractListModel>

#include <algorithm>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmaro {

namespace {

// The results as rows for the lazy list: only their number matters to it.
class ResultsModel : public QAbstractListModel {
public:
    explicit ResultsModel(const std::vector<City> &results, QObject *parent)
        : QAbstractListModel(parent), _results(results) {}
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(_results.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || index.row() >= int(_results.size())) return {};
        return _results[size_t(index.row())].name;
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    const std::vector<City> &_results;
};

} // namespace

CityPickerDialog::CityPickerDialog(QWidget *context)
    : uikit::Dialog(context, QStringLiteral("Seleziona città")) {
    setObjectName(QStringLiteral("cityPicker"));
    setWidth(side);

    _search = new uikit::TextField({}, QStringLiteral("Cerca città..."));
    _search->setLeadingIcon(QStringLiteral("search"));
    _count = new uikit::Text({}, uikit::TextStyle::small, uikit::Role::mutedForeground);

    _model = new ResultsModel(_results, this);
    _list = new uikit::LazyListView;
    _list->setRowHeight(rowHeight);
    _list->setModel(_model);
    _list->setRowFactory([this](int row) -> QWidget * {
        const City &city = _results[size_t(row)];
        auto *tile = new uikit::ListRow;
        tile->setTitle(city.name);
        tile->setSubtitle(city.region);
        tile->setClickable(true);
        tile->setBorder(true);
        connect(tile, &uikit::ListRow::clicked, this, [this, row] { choose(row); });
        return tile;
    });

    _empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->setContentsMargins(0, 12, 0, 0);
    emptyColumn->setSpacing(8);
    auto *none = new uikit::Text(QStringLiteral("Nessuna città trovata"), uikit::TextStyle::large);
    none->setAlignment(Qt::AlignCenter);
    auto *manual = new uikit::Text(QStringLiteral("Aggiungi una città manualmente "),
                                   uikit::TextStyle::small, uikit::Role::mutedForeground);
    manual->setAlignment(Qt::AlignCenter);
    _typed = new uikit::TextField({}, QStringLiteral("Inserisci una città"));
    emptyColumn->addWidget(none);
    emptyColumn->addWidget(manual);
    emptyColumn->addSpacing(4);
    emptyColumn->addWidget(_typed);
    emptyColumn->addStretch(1);

    _stack = new QStackedWidget;
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    // The dialog keeps its size whatever the search finds; enough rows show
    // to choose among namesakes.
    _stack->setFixedHeight(visibleRows * rowHeight + 6);

    body()->addSpacing(12);
    body()->addWidget(_search);
    body()->addWidget(new uikit::Separator);
    body()->addWidget(_count);
    body()->addWidget(_stack);

    _confirm = addAction(QStringLiteral("Conferma"));
    setFooterGap(12);

    connect(_search, &uikit::TextField::textEdited, this, &CityPickerDialog::search);
    connect(_typed, &uikit::TextField::submitted, this, &CityPickerDialog::confirmTyped);
    connect(_confirm, &QPushButton::clicked, this, &CityPickerDialog::confirmTyped);
    search({});
}

CityPickerDialog::~CityPickerDialog() = default;

QCoro::Task<std::optional<CityPickerDialog::Choice>> CityPickerDialog::pick(QWidget *context) {
    auto *dialog = new CityPickerDialog(context);
    const QVariant result = co_await dialog->openAndWait();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.value<Choice>();
}

std::vector<City> CityPickerDialog::ranked(const QString &text) {
    std::vector<City> found =
        text.trimmed().isEmpty() ? CityUtils::cities() : CityUtils::getByName(text);
    // The town called so first, then those whose name starts so, then the
    // rest, each in the list's order.
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty()) return found;
    const auto rank = [&wanted](const City &c) {
        const QString name = c.name.trimmed().toLower();
        return name == wanted ? 0 : name.startsWith(wanted) ? 1 : 2;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&rank](const City &a, const City &b) { return rank(a) < rank(b); });
    return found;
}

void CityPickerDialog::search(const QString &text) {
    _results = ranked(text);
    static_cast<ResultsModel *>(_model)->reset();
    _list->scrollToRow(0);
    _count->setText(countText(qsizetype(_results.size()), QStringLiteral("risultato trovato"),
                              QStringLiteral("risultati trovati")));
    const bool none = _results.empty();
    _stack->setCurrentWidget(none ? _empty : static_cast<QWidget *>(_list));
    // "Conferma" takes the typed town: it belongs to the empty search only.
    // Its row keeps its place, so the dialog keeps its size.
    _confirm->setVisible(none);
    layoutPanel();
}

bool CityPickerDialog::showsNoResults() const { return _stack->currentWidget() == _empty; }

void CityPickerDialog::choose(int row) {
    if (row < 0 || row >= int(_results.size())) return;
    done(QVariant::fromValue(Choice(_results[size_t(row)])));
}

void CityPickerDialog::confirmTyped() { done(QVariant::fromValue(Choice(_typed->text()))); }

} // namespace velmaro
