#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QVariant>
#include <QWidget>

namespace uikit {

class Popover;

// A drop-down choice: shows the chosen option's label (or a muted
// placeholder) and opens a list of options under itself. Optionally with a
// search field over the list and a cross that clears the choice.
class Select : public QWidget, public PaintsTexts {
    Q_OBJECT
public:
    struct Option {
        QString label;
        QVariant value;
        // A second, smaller and muted line under the label in the list.
        QString detail = {};
        // What the closed select shows when this option is chosen (the label
        // when empty).
        QString chosenText = {};
    };

    explicit Select(const QString &placeholder = {}, QWidget *parent = nullptr);

    void setOptions(const QList<Option> &options);
    void addOption(const QString &label, const QVariant &value = {});
    const QList<Option> &options() const { return _options; }
    void clearOptions();

    int currentIndex() const { return _index; }
    // -1 shows the placeholder.
    void setCurrentIndex(int index);
    QVariant currentValue() const;
    // The chosen option's chosen text, else its label; empty without a choice.
    QString currentText() const;
    // Selects the first option with this value (none when there is none).
    void setCurrentValue(const QVariant &value);

    void setPlaceholder(const QString &text);
    const QString &placeholder() const { return _placeholder; }
    void setSearchable(bool on, const QString &placeholder = QStringLiteral("Cerca..."));
    void setClearable(bool on);

    // The open list (for tests): choose an option as the user would.
    void openList();
    void closeList();
    bool isListOpen() const;
    void choose(int index);

    QSize sizeHint() const override;
    QList<PaintedText> paintedTexts() const override;

signals:
    // Any change of the current index, by the user or the program.
    void currentIndexChanged(int index);
    // Only the user's choices (and clearing); index -1 when cleared.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    QRect _clearRect() const;
    void _buildList();

    QList<Option> _options;
    int _index = -1;
    QString _placeholder;
    bool _searchable = false;
    QString _searchPlaceholder;
    bool _clearable = false;
    bool _keyboardFocus = false;
    Popover *_popover = nullptr;
};

} // namespace uikit
