#pragma once

#include "ui_kit/layout/painted_texts.h"
#include "velmaro/frame/sync_error_tooltip.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace velmaro {

// One step of the sync button.
struct SyncStep {
    QString label; // while it runs
    // Shown for 600 ms after it succeeds, unless it is the last step.
    std::optional<QString> successLabel;
    QString errorLabel;
    // The step's work; a failure is the step's failure.
    std::function<QCoro::Task<void>()> action;
};

enum class SyncButtonState { idle, loading, success, error };

// Runs its steps one after another at a press, showing each step's label;
// green when all succeeded (back to rest after the reset delay), red on the
// first failure with the failure's text in a tooltip until the next press.
// The menu column keeps one button for the whole run and hands it new steps,
// so its state outlives the column's rebuilds.
class SyncButton : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    SyncButton(QString label, QList<SyncStep> steps, QString successLabel,
               std::chrono::milliseconds resetDelay, bool enabled, QWidget *parent = nullptr);
    ~SyncButton() override;

    // Used from the next press on; a run keeps the steps it started with.
    void setSteps(QList<SyncStep> steps);
    const QList<SyncStep> &steps() const { return _steps; }
    // Whether a press starts a run (the widget itself stays enabled, so its
    // tooltip still shows).
    void setSyncEnabled(bool enabled);
    bool isSyncEnabled() const { return _enabled; }

    SyncButtonState state() const { return _state; }
    // The label on the button: the rest label when idle, else the current one.
    QString displayedLabel() const;
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    SyncErrorTooltip *tooltip() const { return _tooltip; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The label, and while it changes the one fading out.
    QList<uikit::PaintedText> paintedTexts() const override;

signals:
    // Every change of state or label.
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    struct Look {
        QString icon; // empty: the spinner
        QColor background, foreground, iconColor;
    };

    QCoro::Task<void> _handlePress();
    void _setState(SyncButtonState state, const QString &label);
    Look _look() const;
    void _restyle();
    // An icon and a label, as painted.
    struct Content {
        Look look;
        qreal opacity;
        QPoint icon;
        uikit::PaintedText label;
    };
    Content _content(const QString &label, const Look &look, qreal opacity) const;
    // What is on the button now: while the label changes, the one fading out
    // first.
    QList<Content> _contents() const;
    void _paintContent(QPainter &p, const Content &content) const;
    void _showTooltip();
    void _hideTooltip();

    QString _label;
    QList<SyncStep> _steps;
    QString _successLabel;
    std::chrono::milliseconds _resetDelay;
    bool _enabled;

    SyncButtonState _state = SyncButtonState::idle;
    QString _currentLabel;
    std::optional<QString> _errorMessage;
    // Counts the runs: a reset belongs to the run that scheduled it.
    int _run = 0;

    QColor _background, _foreground;
    QVariantAnimation *_colors;
    QVariantAnimation *_fade;
    QVariantAnimation *_spin;
    QString _fadingLabel; // the label fading out
    Look _fadingLook;
    bool _hovered = false;
    bool _pressed = false;
    bool _keyboardFocus = false;
    QPointer<SyncErrorTooltip> _tooltip;
};

} // namespace velmaro
