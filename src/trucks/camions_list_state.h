#pragma once

#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_service.h"
#include "trucks/camion_statut.h"
#include "trucks/truck_sources.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Navigator;
class QueryListModel;

// The truck list without widgets: the shop's trucks as a live list in pages of 10 under the
// search and the status chips. A search that is not blank finds trucks whatever their status
// (the chip stays chosen and applies again once the search is cleared); a blank one lists the
// chosen status ordered by plate. The refresh token names the list's generation: a new search,
// chip or token starts it again from its first page.
class CamionsListState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    // The colour a status is drawn in, from the screen's theme.
    using StatusColour = std::function<QColor(CamionStatut)>;

    CamionsListState(TruckSources sources, Boutique shop, StatusColour colour = {}, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    QueryListModel* list() const { return list_; }
    std::optional<Camion> camionAt(int row) const;

    const QString& searchText() const { return search_; }
    void setSearchText(const QString& text);
    // The chip chosen; none is "compte_client_filter_all". Choosing the chosen one keeps it.
    std::optional<CamionStatut> statusFilter() const { return statut_; }
    void selectStatus(std::optional<CamionStatut> statut);
    // The status the query filters on: the chip's while the search is blank.
    std::optional<CamionStatut> effectiveStatus() const;

    const QString& refreshToken() const { return token_; }
    void refresh();

    bool canAdd() const { return service_.canEditCamions(); }
    // The truck's detail page; once it has closed the list starts again from its first page.
    QCoro::Task<void> openDetail(Navigator& nav, Camion camion);
    // The new-truck form; the list starts again after a save.
    QCoro::Task<void> addCamion(Navigator& nav);

signals:
    void changed();

private:
    docdb::Query query() const;
    void requery();

    TruckSources sources_;
    CamionService service_;
    Boutique shop_;
    StatusColour colour_;
    QueryListModel* list_ = nullptr;
    QString search_;
    std::optional<CamionStatut> statut_;
    QString token_;
    QString listKey_;
};
