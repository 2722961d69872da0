#pragma once

#include <QWidget>

class QStackedWidget;

namespace uikit {

class Tabs;

// Tabs over a stack of pages.
class TabView : public QWidget {
    Q_OBJECT
public:
    explicit TabView(QWidget *parent = nullptr);
    int addTab(const QString &label, QWidget *page);
    Tabs *tabs() const { return _tabs; }
    QStackedWidget *stack() const { return _stack; }
    void setCurrentIndex(int i);

private:
    Tabs *_tabs;
    QStackedWidget *_stack;
};

} // namespace uikit
