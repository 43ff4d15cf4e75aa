/*
 * Keeps a shop's list of currency archives in step with a live query and opens the module screens
 * on a chosen archive. start() registers the listener; each snapshot or error then replaces the
 * status, the error details and the model's rows together before changed() is emitted. open()
 * reads the row from that same model and pushes a route whose arguments carry the archive's id and
 * old currency.
 */
#include "currency_archive/currency_archive_hub_state.h"

#include "cash/cash_routes.h"
#include "cash/currency_archive_support.h"
#include "currency_archive/currency_change_archive_service.h"
#include "foundation/app_translations.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/navigator.h"
#include "shell/shell_routes.h"

#include <QPointer>

CurrencyArchiveHubState::CurrencyArchiveHubState(const CurrencyChangeArchiveService& archives, Boutique shop, Navigator& nav,
                                                 QObject* parent)
    : QObject(parent), service_(archives), shop_(std::move(shop)), nav_(nav),
      model_(new RecordListModel<CurrencyChangeArchive>(&CurrencyArchiveHubState::cardText, this)) {
    // This status is final: start() returns at once for an empty id, so no listener can replace
    // it.
    if (shop_.id.isEmpty()) status_ = Status::missingShop;
}

CurrencyArchiveHubState::~CurrencyArchiveHubState() { listener_.remove(); }

void CurrencyArchiveHubState::start() {
    // A second call while the listener is active does nothing, so the shop is not followed twice.
    if (shop_.id.isEmpty() || listener_.isActive()) return;
    // Both callbacks hold this guarded pointer instead of a bare this, so a call that comes after
    // the state is destroyed returns without touching it.
    QPointer<CurrencyArchiveHubState> self(this);
    const auto onNext = [self](const docdb::QuerySnapshot& snap) {
        if (!self) return;
        std::vector<CurrencyChangeArchive> rows;
        for (const docdb::DocumentSnapshot& d : snap.docs()) rows.push_back(CurrencyChangeArchive::fromJson(d.id(), d.data()));
        self->status_ = rows.empty() ? Status::empty : Status::listed;
        // A good snapshot after a failure clears the old error and link, so they do not linger
        // beside the new list.
        self->errorKey_.clear();
        self->indexLink_.reset();
        self->model_->setRecords(std::move(rows));
        emit self->changed();
    };
    const auto onError = [self](const docdb::Error& error) {
        if (!self) return;
        self->status_ = Status::failed;
        // A missing index gets its own title key, and the link is looked for in any error, so it
        // can stay empty.
        self->errorKey_ = FirestoreIndexDebug::isIndexError(&error) ? QStringLiteral("currency_archive_index_error") : QStringLiteral("error");
        self->indexLink_ = FirestoreIndexDebug::extractIndexUrl(&error);
        // Rows from an earlier snapshot are dropped, so a failed list has nothing left for open()
        // to act on.
        self->model_->setRecords({});
        emit self->changed();
    };
    listener_ = service_.watchArchives(shop_.id, onNext, FirestoreIndexDebug::watch(onError, listTag));
}

void CurrencyArchiveHubState::open(int row, Area area) {
    const std::optional<CurrencyChangeArchive> archive = model_->at(row);
    // A row that no longer exists, for instance after a snapshot shortened the list, opens
    // nothing.
    if (!archive) return;
    // Made when asked: the hub's shop as it is now, in the archive's old currency.
    const Boutique copy = CurrencyArchiveSupport::boutiqueWithDevise(shop_, archive->ancienneDevise);
    docdb::Map args = ModuleArgs::forShop(copy, false);
    // These two arguments are added for all four areas; the orders screen alone also gets its two
    // flags, both set to false.
    args.insert(ModuleArgs::archiveId, archive->id);
    args.insert(ModuleArgs::archiveDevise, archive->ancienneDevise);
    switch (area) {
    case Area::orders:
        args.insert(ModuleArgs::proFormat, false);
        args.insert(ModuleArgs::openRestaurantOrders, false);
        nav_.push(ModuleRoutes::commandes, args);
        return;
    case Area::clients: nav_.push(ModuleRoutes::clients, args); return;
    case Area::expenses: nav_.push(ModuleRoutes::depenses, args); return;
    case Area::caisses: nav_.push(CashRoutes::historiqueCaisse, args); return;
    }
}

QString CurrencyArchiveHubState::titleOf(const CurrencyChangeArchive& archive) {
    return AppTranslations::trParams(QStringLiteral("currency_archive_card_title"),
                                     {{QStringLiteral("from"), archive.ancienneDevise}, {QStringLiteral("to"), archive.nouvelleDevise}});
}

QString CurrencyArchiveHubState::cardText(const CurrencyChangeArchive& archive) {
    // The text has six lines: the title, the date and one for each of the four chips. Amounts use
    // the archive's old currency, as the summary was counted in it.
    QStringList lines{titleOf(archive), CurrencyArchiveFigures::createdAtText(archive.createdAt)};
    for (const CurrencyArchiveFigures::Figure& f : CurrencyArchiveFigures::chips(archive.summary, archive.ancienneDevise)) lines << f.text;
    return lines.join(QLatin1Char('\n'));
}
