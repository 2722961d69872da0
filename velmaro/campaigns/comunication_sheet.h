#pragma once

#include "ui_kit/overlays/sheet.h"
#include "velmaro/campaigns/recipients_picker.h"
#include "velmaro_core/enums/comunication_channel.h"
#include "velmaro_core/models/comunication.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/models/users_filter.h"
#include "velmaro_core/repositories/comunication_repository.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QVBoxLayout;

namespace uikit {
class Button;
class Select;
class Spinner;
class TextField;
} // namespace uikit

namespace velmaro {

class ComunicationDeliveries;
class UsersFilterProvider;

// "Nuova Campagna": the side sheet in which a campaign is composed (name,
// description, channel, recipients picked by hand or added from a saved
// members filter) and created. Creating stores it and hands its send to the
// program's campaign sends, which carry on once the sheet is closed.
class ComunicationSheet : public uikit::Sheet {
    Q_OBJECT
public:
    // Over the program's saved members filters.
    ComunicationSheet(QWidget *context, ComunicationRepository repository,
                      ComunicationDeliveries &deliveries);
    ComunicationSheet(QWidget *context, ComunicationRepository repository,
                      ComunicationDeliveries &deliveries, UsersFilterProvider &filters);

    uikit::TextField *nameField() const { return _name; }
    QPlainTextEdit *descriptionEdit() const { return _description; }
    QAbstractButton *channelTile(ComunicationChannel channel) const;
    ComunicationChannel channel() const { return _channel; }
    void setChannel(ComunicationChannel channel);
    // Null while the program has no saved filters.
    uikit::Select *savedFilterSelect() const { return _filterSelect; }
    uikit::Button *clearFilterButton() const { return _clearFilter; }
    RecipientsPicker *picker() const { return _picker; }
    int pickerGeneration() const { return _generation; }
    const QList<User> &recipients() const { return _recipients; }
    bool isApplyingFilter() const { return _applying > 0; }
    bool isSubmitting() const { return _submitting; }
    uikit::Button *createButton() const { return _create; }

    // "Crea campagna".
    QCoro::Task<void> create();
    // Choosing a saved filter: its members join the recipients.
    QCoro::Task<void> applyFilter(UsersFilter filter);
    // The campaign the sheet would create now.
    Comunication campaign() const;

    static constexpr int contentWidth = 600;

private:
    QWidget *_buildContentCard();
    QWidget *_buildChannelCard();
    QWidget *_buildScheduleCard();
    QWidget *_buildAttachmentCard();
    QWidget *_buildRecipientsCard();
    void _buildFilterChoice();
    void _showPicker();
    void _setApplying(int delta);

    ComunicationRepository _repository;
    ComunicationDeliveries &_deliveries;
    UsersFilterProvider &_filters;

    uikit::TextField *_name;
    QPlainTextEdit *_description;
    ComunicationChannel _channel = ComunicationChannel::email;
    QList<QAbstractButton *> _tiles;
    QWidget *_filterChoice = nullptr;
    QVBoxLayout *_recipientsBody = nullptr;
    uikit::Select *_filterSelect = nullptr;
    uikit::Button *_clearFilter = nullptr;
    uikit::Spinner *_filterSpinner = nullptr;
    QPointer<RecipientsPicker> _picker;
    QList<User> _recipients;
    std::optional<UsersFilter> _chosenFilter;
    int _generation = 0;
    int _applying = 0;
    bool _submitting = false;
    // A campaign that an earlier try left in the store: a retry completes it.
    std::optional<int> _keptId;
    uikit::Button *_create;
};

} // namespace velmaro
