#pragma once

#include "velmaro/shell/main_window_services.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace uikit {
class Badge;
class Button;
} // namespace uikit

namespace velmaro {

class AccountMenuButton;
class ShadNavigationBar;
class SyncButton;

// The main window's left column: the menu, the entrance monitor and new-sale
// buttons, the sync button, the update button and the account menu.
class MenuColumn : public QWidget {
    Q_OBJECT
public:
    explicit MenuColumn(MainWindowServices &services, QWidget *parent = nullptr);

    // After a change of the navigation, of the sync settings or of the draft:
    // the highlight, the new-sale button, the sync button's steps and a new
    // update button. The account menu and the sync button keep their state.
    void rebuild();

    ShadNavigationBar *bar() const { return _bar; }
    uikit::Button *sorvikButton() const { return _sorvik; }
    uikit::Button *newSaleButton() const { return _newSale; }
    uikit::Badge *draftBadge() const { return _draft; }
    SyncButton *syncButton() const { return _sync; }
    QWidget *updateButton() const { return _update; }
    AccountMenuButton *accountButton() const { return _account; }

    // The entrance monitor's program below the program folder.
    static QString sorvikPath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _startSorvik();
    void _placeDraftBadge();

    MainWindowServices &_services;
    ShadNavigationBar *_bar;
    uikit::Button *_sorvik;
    uikit::Button *_newSale;
    uikit::Badge *_draft;
    SyncButton *_sync;
    QVBoxLayout *_updateSlot;
    QPointer<QWidget> _update;
    AccountMenuButton *_account;
};

} // namespace velmaro
