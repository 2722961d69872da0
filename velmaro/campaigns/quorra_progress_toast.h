#pragma once

#include "velmaro_core/services/quorra_event_stream.h"

#include <QWidget>

#include <memory>

namespace uikit {
class Text;
}

namespace velmaro {

class AppProgressIndicator;

// The content of a batch's progress toast, following a watch of the sending
// program's output folder that lives as long as the toast: a progress bar
// while the program boots, then where the batch stands and how many of its
// messages have gone ("2 di 3") over the bar.
class QuorraProgressToast : public QWidget {
    Q_OBJECT
public:
    QuorraProgressToast(std::unique_ptr<QuorraEventStream> watch, int phoneCount,
                        QWidget *parent = nullptr);
    ~QuorraProgressToast() override;

    // The two lines on show (empty while only the bar is).
    QString stateText() const;
    QString countText() const;

    // Shows what the event says; without one, the bar alone.
    void present(const std::optional<QuorraApiEvent> &event);

private:
    std::unique_ptr<QuorraEventStream> _watch;
    int _phoneCount;
    QWidget *_lines;
    uikit::Text *_state;
    uikit::Text *_count;
    AppProgressIndicator *_bar;
};

} // namespace velmaro
