#include "velmaro/courses/plan_dialog.h"

#include "ui_kit/fields/text_field.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/frame/money_input_formatter.h"
#include "velmaro/frame/text_bounds.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/digits_formatter.h"
#include "velmaro_core/repositories/plan_repository.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace velmaro {

PlanDialog::PlanDialog(std::shared_ptr<Plan> plan, int courseId, QWidget *context)
    : uikit::Dialog(context), _isNew(!plan) {
    _plan = plan ? std::move(plan) : std::make_shared<Plan>(Plan{.courseId = courseId});
    setTitle(_isNew ? QStringLiteral("Nuovo Piano") : QStringLiteral("Modifica Piano"));
    setDescription(_isNew ? QStringLiteral("Aggiungi un nuovo piano per questo corso")
                          : QStringLiteral("Modifica i dettagli del piano esistente"));
    body()->addSpacing(8);

    _name = new uikit::TextField(QStringLiteral("Nome Piano"));
    _name->setText(_plan->name);
    connect(_name->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &t) { _plan->name = t; });
    boundText(_name, text_bounds::title);

    _description = new uikit::TextField(QStringLiteral("Descrizione"));
    _description->setText(_plan->description);
    connect(_description->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &t) { _plan->description = t; });
    boundText(_description, text_bounds::description);

    _price = new uikit::TextField(QStringLiteral("Prezzo"));
    _price->setText(shortestNumber(_plan->price));
    _price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _price->setInputFormatter(moneyInputFormatter);
    // Untouched, the field keeps the plan's price; edited, the plan takes the
    // amount the field shows.
    connect(_price->lineEdit(), &QLineEdit::textEdited, this,
            [this] { _plan->price = fromCents(parseMoneyInput(_price->text()).value_or(0)); });

    _days = new uikit::TextField(QStringLiteral("Giorni di Validità"));
    _days->setText(QString::number(_plan->validityDays));
    _days->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    _days->setInputFormatter(digitsFormatter());
    connect(_days->lineEdit(), &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        const int n = _days->text().toInt(&ok);
        _plan->validityDays = ok ? n : 0;
    });

    for (auto *f : {_name, _description, _price, _days})
        body()->addWidget(f);

    _saveButton = addAction(QStringLiteral("Salva"));
    connect(_saveButton, &QPushButton::clicked, this, [this] { _saveAndClose(); });
    // Enter in the last field moves on to "Salva"; only the button saves.
    connect(_days, &uikit::TextField::submitted, this,
            [this] { _saveButton->setFocus(Qt::TabFocusReason); });
}

QCoro::Task<void> PlanDialog::_saveAndClose() {
    // One save at a time: a second press would store a new plan twice.
    if (_saveButton->isLoading()) co_return;
    _saveButton->setLoading(true);
    QPointer<PlanDialog> self(this);
    co_await _save();
    if (self) done(true);
}

QCoro::Task<void> PlanDialog::_save() {
    const Plan plan = *_plan;
    try {
        if (_isNew)
            co_await PlanRepository::insert(plan);
        else
            co_await PlanRepository::update(plan);
        UiUtils::showValidToast(QStringLiteral("Salvataggio effettuato con successo!"));
    } catch (...) {
        UiUtils::showDestructiveToast(std::current_exception());
    }
}

} // namespace velmaro
