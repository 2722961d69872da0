#pragma once

#include "ui_kit/input_formatter.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace uikit {

class Icon;
class Text;

// Something a Form can validate.
class Validatable {
public:
    virtual ~Validatable() = default;
    // Shows the error (if any) and tells whether the value is acceptable.
    virtual bool validate() = 0;
    // The widget to focus when it is the first invalid one.
    virtual QWidget *focusTarget() = 0;
};

// A labelled form entry around any control: label above, description and
// error line below. TextField is a Field around a line edit.
class Field : public QWidget, public Validatable {
    Q_OBJECT
public:
    explicit Field(const QString &label = {}, QWidget *control = nullptr, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    // A widget in place of the plain label (e.g. an icon and a text).
    void setLabelWidget(QWidget *w);
    void setDescription(const QString &text);
    void setControl(QWidget *control);
    QWidget *control() const { return _control; }

    void setError(const QString &message);
    void clearError() { setError({}); }
    QString error() const { return _errorText; }
    bool hasError() const { return !_errorText.isEmpty(); }

    // Returns the error message for the current value, or nothing when valid.
    using Check = std::function<std::optional<QString>()>;
    void setCheck(Check check) { _check = std::move(check); }
    bool validate() override;
    QWidget *focusTarget() override { return _control ? _control : this; }

protected:
    virtual void errorChanged() {}

private:
    QVBoxLayout *_col;
    QWidget *_labelBox;
    Text *_label;
    QWidget *_control = nullptr;
    Text *_description;
    Text *_error;
    QString _errorText;
    Check _check;
};

// The rounded input box: optional leading icon, the line edit, trailing
// widgets (buttons). Paints its border, the focus ring colour and errors.
class InputBox : public QWidget {
    Q_OBJECT
public:
    explicit InputBox(QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return _edit; }
    void setLeadingIcon(const QString &name);
    void addTrailingWidget(QWidget *w);
    void setError(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    QHBoxLayout *_row;
    Icon *_lead = nullptr;
    QLineEdit *_edit;
    bool _error = false;
};

// A text field with label, placeholder, optional icon and trailing buttons,
// input formatter, validator and error line.
class TextField : public Field {
    Q_OBJECT
public:
    explicit TextField(const QString &label = {}, const QString &placeholder = {},
                       QWidget *parent = nullptr);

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

// A column of fields (and rows of fields) that validates them together.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);

    // Adds a widget on its own line; Fields are validated with the form.
    template <typename W> W *add(W *w) {
        addWidget(w);
        return w;
    }
    void addWidget(QWidget *w);
    // Several widgets side by side, sharing the width equally.
    void addRow(std::initializer_list<QWidget *> widgets);
    void addSection(const QString &title, const QString &description = {});
    void addSpacing(int px);
    // Validates something that is not inside the form.
    void track(Validatable *v) { _extra.push_back(v); }

    // Validates every field; focuses the first invalid one.
    bool validate();

private:
    QVBoxLayout *_col;
    std::vector<Validatable *> _extra;
};

} // namespace uikit
