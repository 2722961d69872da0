#pragma once

#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace velmaro {

// The campaigns page's banner: what the page is for and "Nuova Campagna",
// beside the texts when there is room, under them otherwise.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget *parent = nullptr);

    QPushButton *newCampaignButton() const { return _newCampaign; }
    // True while the button stands at the right of the texts.
    bool isButtonBeside() const;

    // Inner width from which the button stands beside the texts.
    static constexpr int besideFrom = 620;
    static constexpr int padding = 28;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _place();

    QBoxLayout *_row;
    QPushButton *_newCampaign;
};

} // namespace velmaro
