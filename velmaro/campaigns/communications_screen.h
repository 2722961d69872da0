#pragma once

#include "velmaro_core/enums/comunication_status.h"
#include "velmaro_core/models/comunication.h"
#include "velmaro_core/repositories/comunication_repository.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace uikit {
class Select;
class TextField;
} // namespace uikit

namespace velmaro {

class ComunicationDeliveries;
class ComunicationSheet;
class ComunicationStatsRow;
class ComunicationsTable;
class Header;
class HostedBackendClient;
class HostedChannel;
class UsersFilterProvider;

// "Comunicazioni": the gym's campaigns with their figures, searched by name
// and filtered by status, each opening onto its recipients' deliveries; a
// campaign is deleted here and a new one composed in the editor. While the
// page is shown the hosted backend's campaigns channel keeps it current.
class CommunicationsScreen : public QWidget {
    Q_OBJECT
public:
    // On the program's hosted client and campaign sends.
    explicit CommunicationsScreen(QWidget *parent = nullptr);
    CommunicationsScreen(HostedBackendClient &client, ComunicationDeliveries &deliveries,
                         UsersFilterProvider &filters, QWidget *parent = nullptr);
    // The page's end: the channel is removed.
    ~CommunicationsScreen() override;

    enum class Body { loading, failed, list };
    Body body() const { return _body; }
    // The list shown (the answer of the latest request).
    const QList<Comunication> &campaigns() const { return _campaigns; }
    // Requests of the list so far.
    int loads() const { return _loads; }

    Header *header() const { return _header; }
    uikit::TextField *searchField() const { return _search; }
    uikit::Select *statusSelect() const { return _status; }
    // While the list is shown.
    ComunicationStatsRow *statsRow() const;
    ComunicationsTable *table() const;
    HostedChannel *channel() const { return _channel; }
    // The note that the page no longer updates by itself.
    QWidget *liveNotice() const { return _liveNotice; }
    bool isLiveNoticeShown() const { return _liveLost; }

    // "Nuova Campagna": the editor, then the list again.
    QCoro::Task<void> newCampaign();
    // The delete button of a row: confirmation, delete, the list again.
    QCoro::Task<void> deleteCampaign(Comunication campaign);

    // The status filter's options, in order ("Tutti gli stati" first).
    static QList<std::optional<ComunicationStatus>> statusOptions();

private:
    QWidget *_buildFilterRow();
    void _refresh();
    QCoro::Task<void> _load();
    void _present(QWidget *content, Body body);
    void _showList();
    void _watch(HostedBackendClient &client);
    void _setLiveLost(bool lost, const QString &why = {});

    ComunicationRepository _repository;
    ComunicationDeliveries &_deliveries;
    HostedBackendClient &_client;
    UsersFilterProvider &_filters;
    HostedChannel *_channel = nullptr;
    QTimer _joinWatch;

    Header *_header;
    QVBoxLayout *_area;
    QPointer<QWidget> _content;
    QWidget *_filterRow;
    uikit::TextField *_search;
    uikit::Select *_status;
    QWidget *_liveNotice;
    QPointer<ComunicationStatsRow> _stats;
    QPointer<ComunicationsTable> _table;

    QString _searchText;
    std::optional<ComunicationStatus> _statusFilter;
    QList<Comunication> _campaigns;
    Body _body = Body::loading;
    bool _refreshQueued = false;
    bool _liveLost = false;
    bool _searchHadFocus = false;
    quint64 _latest = 0;
    int _loads = 0;
};

} // namespace velmaro
