/*
 * Holds the state behind a shop's list of delivery persons: a paged query model, the view to show
 * for it, and the switch and delete actions. The constructor creates the model when delivery
 * tracking is on; otherwise list_ stays null, which view() and livreurAt() test for. Changes in
 * the model's status or rows are passed on as viewChanged, after which view() and countText() can
 * be read again. The write actions do not touch the model themselves, and they turn exceptions
 * into toasts.
 */
#include "storefront/boutique_livreurs_section_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/error_texts.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "orders/boutique_livreur_keys.h"

BoutiqueLivreursSectionState::BoutiqueLivreursSectionState(CashDevice device, Boutique shop, QObject* parent)
    : QObject(parent), device_(std::move(device)), shop_(std::move(shop)) {
    // Without delivery tracking there are no deliveries to hand on: nothing is read.
    if (!trackingOn()) return;
    // Read once and captured by value: the rows' menu role keeps this answer for the life of the
    // model, while mayManage() works it out anew at each call.
    const bool manage = mayManage();
    // Runs per row and role, decoding the document each time, so it should stay cheap.
    const auto format = [manage](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        const BoutiqueLivreur l = BoutiqueLivreur::fromJson(doc.id(), doc.data());
        switch (role) {
        case Qt::DisplayRole: return l.nom.trimmed();
        case QueryListModel::SubtitleRole: return l.telephone;
        case QueryListModel::BadgeRole: return T(l.actif ? "status_active" : "status_inactive");
        case QueryListModel::LeadingIconRole: return QStringLiteral("delivery_dining");
        case QueryListModel::MenuRole: return manage;
        case ActifRole: return l.actif;
        default: return {};
        }
    };
    list_ = new QueryListModel(BoutiqueLivreur::paginate(device_.db, shop_.id), format, QueryListModel::kDefaultPageSize, this);
    // Both kinds of signal are needed: the first row arriving while the status is still loading
    // turns the view from loading to list without a status change.
    connect(list_, &QueryListModel::statusChanged, this, &BoutiqueLivreursSectionState::viewChanged);
    connect(list_, &QAbstractItemModel::rowsInserted, this, &BoutiqueLivreursSectionState::viewChanged);
    connect(list_, &QAbstractItemModel::rowsRemoved, this, &BoutiqueLivreursSectionState::viewChanged);
}

BoutiqueLivreursSectionState::~BoutiqueLivreursSectionState() = default;

BoutiqueLivreursSectionState::View BoutiqueLivreursSectionState::view() const {
    if (!list_) return View::trackingOff;
    switch (list_->status()) {
    // Rows already present stay on screen during a further load; the loading view is for a list
    // with no rows yet.
    case QueryListModel::Status::loading: return list_->rowCount() > 0 ? View::list : View::loading;
    case QueryListModel::Status::ready: return list_->rowCount() > 0 ? View::list : View::empty;
    // A listener's error carries no rows: the empty state, without a message.
    case QueryListModel::Status::failed:
    case QueryListModel::Status::empty: return View::empty;
    }
    return View::empty;
}

QString BoutiqueLivreursSectionState::countText() const {
    // The list view implies that list_ exists and has rows, so the dereference needs no test of
    // its own. The number is that of the rows the model holds at this moment.
    const int count = view() == View::list ? list_->rowCount() : 0;
    if (count == 0) return T("public_website_livreurs_empty");
    return CountText::tr(QStringLiteral("public_website_livreurs_count"), count);
}

bool BoutiqueLivreursSectionState::mayManage() const {
    return BoutiqueLivreur::mayWrite(device_.user ? device_.user() : std::nullopt, device_.permissions());
}

// Answers none for a row out of range or with tracking off. The result is decoded afresh from the
// document and does not follow later changes.
std::optional<BoutiqueLivreur> BoutiqueLivreursSectionState::livreurAt(int row) const {
    if (!list_ || row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& d = list_->document(row);
    return BoutiqueLivreur::fromJson(d.id(), d.data());
}

// A name that is empty or all blanks gives "?"; leading blanks are skipped, so " awa" gives "A".
QString BoutiqueLivreursSectionState::avatarLetter(const QString& nom) {
    const QString t = nom.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

QString BoutiqueLivreursSectionState::deleteConfirmText(const BoutiqueLivreur& livreur) {
    return trParams(QStringLiteral("public_website_livreur_delete_confirm"), {{QStringLiteral("nom"), livreur.nom}});
}

// The new value is the opposite of the copy passed in, not of what is stored: two calls with the
// same active copy both write false. Success emits no toast, failure does.
void BoutiqueLivreursSectionState::toggle(const BoutiqueLivreur& livreur) {
    try {
        livreur.update(device_.db, device_.guard.get(), device_.user ? device_.user() : std::nullopt, device_.permissions(),
                       docdb::Map{{BoutiqueLivreurKeys::actif, !livreur.actif}});
    } catch (...) {
        emit toast(false, ErrorTexts::shown(std::current_exception()), T("error"));
    }
}

// False means the write threw and its error toast has been emitted; the success toast is reached
// only when nothing was thrown.
bool BoutiqueLivreursSectionState::remove(const BoutiqueLivreur& livreur) {
    try {
        livreur.remove(device_.db, device_.guard.get(), device_.user ? device_.user() : std::nullopt, device_.permissions());
    } catch (...) {
        emit toast(false, ErrorTexts::shown(std::current_exception()), T("error"));
        return false;
    }
    emit toast(true, T("public_website_livreur_deleted"), T("operation_successful"));
    return true;
}
