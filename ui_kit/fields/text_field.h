#pragma once

#include "ui_kit/fields/field.h"
#include "ui_kit/fields/input_box.h"
#include "ui_kit/fields/input_formatter.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace uikit {

// A text field with label, placeholder, optional icon and trailing buttons,
// input formatter, validator and error line.
class TextField : public Field {
    Q_OBJECT
public:
    explicit TextField(const QString &label = {}, const QString &placeholder = {},
                       QWidget *parent = nullptr);
    ~TextField() override;

    QLineEdit *lineEdit() const { return _box->lineEdit(); }
    InputBox *inputBox() const { return _box; }
    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &text);
    void setLeadingIcon(const QString &name) { _box->setLeadingIcon(name); }
    void addTrailingWidget(QWidget *w) { _box->addTrailingWidget(w); }
    void setInputFormatter(InputFormatter f);
    void setReadOnly(bool on);
    void setPassword(bool on);

    // Returns the error message for a text, or nothing when it is valid.
    using Validator = std::function<std::optional<QString>(const QString &)>;
    void setValidator(Validator v);
    // Once a validation failed, the field re-validates as the user types.
    bool validate() override;

signals:
    void textEdited(const QString &text);
    void submitted();
    void editingFinished();

protected:
    void errorChanged() override;

private:
    InputBox *_box;
    Validator _validator;
    bool _live = false;
};

} // namespace uikit
