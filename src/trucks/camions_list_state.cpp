/*
 * Feeds the truck list's model with a query built from the shop, the search and the chosen status,
 * and turns each document into the texts, icons and colours of its card. Changes of search, chip
 * or token all pass through requery(), which gives the model a new query only when their combined
 * key has changed. Opening a truck or saving a new one ends in refresh(), which changes the token.
 */
#include "trucks/camions_list_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "foundation/query_list_model.h"
#include "trucks/camion_detail_args.h"
#include "trucks/camion_form_screen.h"
#include "trucks/camion_page_closing.h"

#include <QPointer>

CamionsListState::CamionsListState(TruckSources sources, Boutique shop, StatusColour colour, QObject* parent)
    : QObject(parent), sources_(sources), service_(sources), shop_(std::move(shop)), colour_(std::move(colour)) {
    token_ = QString::number(sources_.clock.nowMs());
    // The row reader below holds its own copies of the service, colour function and key instead of
    // reaching back into this object.
    const CamionService service = service_;
    const StatusColour tint = colour_;
    const QString driverKey = trKey("camion_driver_name");
    list_ = new QueryListModel(
        query(),
        [service, tint, driverKey](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            const Camion c = service.readCamion(doc);
            switch (role) {
            case Qt::DisplayRole: return c.displayName();
            // One line under the title, so that every card has one height: the driver; the
            // status as a pill in its colour.
            case QueryListModel::SubtitleRole:
                // A missing or blank driver gives no subtitle, so the label never stands alone
                // before an empty name.
                if (!c.chauffeurNom || c.chauffeurNom->trimmed().isEmpty()) return {};
                return AppTranslations::tr(driverKey) + QStringLiteral(": ") + *c.chauffeurNom;
            case QueryListModel::BadgeRole: return AppTranslations::tr(CamionStatuts::labelKey(c.statut));
            case QueryListModel::BadgeColorRole: return tint ? QVariant(tint(c.statut)) : QVariant();
            case QueryListModel::LeadingIconRole: return QStringLiteral("local_shipping");
            case QueryListModel::AccentColorRole: return tint ? QVariant(tint(c.statut)) : QVariant();
            case QueryListModel::TrailingIconRole: return QStringLiteral("chevron_right");
            default: return {};
            }
        },
        kPageSize, this);
    listKey_ = token_;
}

std::optional<Camion> CamionsListState::camionAt(int row) const {
    // The row is checked against the model's present count, since a live list can shrink between
    // the drawing of a row and its use.
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    return service_.readCamion(list_->document(row));
}

std::optional<CamionStatut> CamionsListState::effectiveStatus() const {
    if (!search_.trimmed().isEmpty()) return std::nullopt;
    return statut_;
}

docdb::Query CamionsListState::query() const { return service_.queryCamions(shop_, effectiveStatus(), search_); }

void CamionsListState::requery() {
    // The list is named by the token, the search and the chip: the same three keep it.
    const QString key = token_ + QLatin1Char('|') + search_ + QLatin1Char('|') +
                        (statut_ ? CamionStatuts::storedText(*statut_) : QString());
    if (key != listKey_) {
        listKey_ = key;
        list_->setQuery(query());
    }
    // Sent even when the key is unchanged.
    emit changed();
}

void CamionsListState::setSearchText(const QString& text) {
    search_ = text;
    requery();
}

void CamionsListState::selectStatus(std::optional<CamionStatut> statut) {
    statut_ = statut;
    requery();
}

void CamionsListState::refresh() {
    const QString next = QString::number(sources_.clock.nowMs());
    // Two refreshes in one millisecond still name two generations.
    token_ = next == token_ ? next + QLatin1Char('+') : next;
    requery();
}

QCoro::Task<void> CamionsListState::openDetail(Navigator& nav, Camion camion) {
    const QPointer<CamionsListState> self(this);
    nav.pushPage(CamionDetailArgs{shop_, std::move(camion)});
    auto closing = camionTopPageClosed(nav);
    co_await closing;
    if (self) self->refresh();
}

QCoro::Task<void> CamionsListState::addCamion(Navigator& nav) {
    const QPointer<CamionsListState> self(this);
    auto opening = nav.open<CamionFormScreen>(CamionFormScreen::Args{shop_, std::nullopt});
    const std::optional<QString> saved = co_await opening;
    // The state may be gone by the time the form closes, so the pointer is tested before the
    // result.
    if (self && saved) self->refresh();
}
