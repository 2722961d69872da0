#pragma once

#include "ui_kit/fields/validatable.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace uikit {

class Text;

// A labelled form entry around any control: label above, description and
// error line below. TextField is a Field around a line edit.
class Field : public QWidget, public Validatable {
    Q_OBJECT
public:
    explicit Field(const QString &label = {}, QWidget *control = nullptr,
                   QWidget *parent = nullptr);

    void setLabel(const QString &label);
    bool hasLabel() const;
    // The height of the label and the gap under it: where the control starts.
    int labelSpace() const;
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

} // namespace uikit
