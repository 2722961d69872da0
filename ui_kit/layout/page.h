#pragma once

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace uikit {

class Text;

// A page of the program: the title row (title, then actions on the right),
// a separator, then the body. Margins and gaps are the same on every page.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(const QString &title, QWidget *parent = nullptr);

    Text *title() const { return _title; }
    // Widgets after the title (search fields, filters), left-aligned.
    QHBoxLayout *leading() const { return _leading; }
    // Buttons at the right end of the title row.
    QHBoxLayout *actions() const { return _actions; }
    // Rows under the title row and above the separator (filter rows, cards).
    QVBoxLayout *top() const { return _top; }
    QVBoxLayout *body() const { return _body; }

private:
    Text *_title;
    QHBoxLayout *_leading, *_actions;
    QVBoxLayout *_top, *_body;
};

} // namespace uikit
