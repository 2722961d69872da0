#pragma once

#include <QFrame>

class QVBoxLayout;

namespace uikit {

class Text;

// A bordered, rounded panel. With a title (and description) it lays out a
// header above its body; put the content into body().
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);
    explicit Card(const QString &title, const QString &description = {}, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return _body; }
    void setPadding(int px);
    // A soft shadow under the card (off by default: cards sit flat on the page).
    void setElevated(bool on);
    // Fills with the muted surface instead of the card colour.
    void setMuted(bool on);
    Text *titleLabel() const { return _title; }
    Text *descriptionLabel() const { return _description; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _build(const QString &title, const QString &description);

    QVBoxLayout *_outer = nullptr;
    QVBoxLayout *_body = nullptr;
    Text *_title = nullptr;
    Text *_description = nullptr;
    bool _elevated = false;
    bool _muted = false;
};

} // namespace uikit
