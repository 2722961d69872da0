#pragma once

#include <QWidget>

#include <initializer_list>
#include <vector>

class QVBoxLayout;

namespace uikit {

class Validatable;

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
