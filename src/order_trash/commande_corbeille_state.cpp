/*
 * Drives a trash screen for orders or pro-forma invoices without touching widgets. The range and
 * the search text are the shared state: each change to them goes through rebuild(), which makes a
 * new query and list model and then emits queryChanged(). The static helpers turn one order into
 * the texts, lines and totals of its detail. Restoring, deleting and emptying first pass
 * refused(), then report through an Outcome, so database errors come back as a message and not as
 * an exception.
 */
#include "order_trash/commande_corbeille_state.h"

#include "cash/cash_device.h"
#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "ledger/ledger_batch.h"
#include "order_trash/commande_trash.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "roles/user_action.h"
#include "session/utilisateur_keys.h"

#include <QColor>

#include <exception>

namespace {

// A service refusal carries its key: the cashier reads its text, not the code.
QString failureText(const std::exception& e) {
    // This type is tested first because it carries a translation key; any other exception only has
    // the text the guard makes of it.
    if (auto* d = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(d->translationKey());
    QString text = WriteGuardService::errorText(e);
    // Cuts the 11 characters of the marker where it first occurs: "Exception: disk full" becomes
    // "disk full".
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    return text;
}

QString text(const docdb::Value& v) { return records::textForm(v).value_or(QString()); }

// An order leaves the trash for good through the ledger, each on its own as a single write
// would: handed to the database at once, a refusal reaching the guard.
void removeForGood(const CashDevice& device, const docdb::DocumentReference& ref) {
    // No stock or cash moves here: CommandeTrash::moveToTrash() deals with those when an order
    // enters the trash.
    LedgerBatch ledger(device.db, QStringLiteral("commande.supprimee"));
    ledger.remove(ref);
    ledger.commitInBackground(LedgerCommitter(device.guard.get()));
}

}  // namespace

CommandeCorbeilleState::CommandeCorbeilleState(CashDevice device, Boutique shop, bool proFormat, QObject* parent)
    : QObject(parent), device_(std::move(device)), shop_(std::move(shop)), proFormat_(proFormat) {
    const QDateTime now = device_.now();
    // The list opens on the last 30 days: 30 × 86400 = 2592000 seconds. Both ends keep the present
    // time of day, but rebuild() passes only their dates to the query.
    range_ = Range(now.addSecs(-2592000), now);
    rebuild();
}

QString CommandeCorbeilleState::title() const { return T(proFormat_ ? "trash_proforma_invoices" : "trash_orders"); }

// A range within one day shows that day once, as "05/03/2024"; otherwise both days are joined by "
// - ".
QString CommandeCorbeilleState::formatDateRange(const Range& r) {
    const QString start = r.first.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (r.first.date() == r.second.date()) return start;
    return start + QStringLiteral(" - ") + r.second.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString CommandeCorbeilleState::heading() const { return range_ ? title() + QStringLiteral(" ") + formatDateRange(*range_) : title(); }

void CommandeCorbeilleState::showAll() {
    range_.reset();
    rebuild();
}

void CommandeCorbeilleState::setRange(std::optional<std::pair<QDate, QDate>> days) {
    if (days) {
        // The days may come in either order: 12 March to 10 March is taken as 10 to 12 March.
        if (days->second < days->first) std::swap(days->first, days->second);
        // The last day counts up to 23:59:59, so that both ends fall on the days chosen.
        range_ = Range(QDateTime(days->first, QTime(0, 0)), QDateTime(days->second, QTime(23, 59, 59)));
    } else {
        range_.reset();
    }
    rebuild();
}

void CommandeCorbeilleState::updateDateRange(int days) {
    if (!range_) return;
    // Both ends move by the same number of seconds, so the length of the range is kept; a negative
    // number of days goes back.
    range_ = Range(range_->first.addSecs(qint64(days) * 86400), range_->second.addSecs(qint64(days) * 86400));
    rebuild();
}

void CommandeCorbeilleState::setSearch(const QString& t) {
    // An unchanged text must not rebuild: that would replace the model and run the same query
    // again.
    if (t == search_) return;
    search_ = t;
    rebuild();
}

// Replaces the list model by one for the present range and search. The first call comes from the
// constructor, before a receiver can be connected, so a screen has to read orders() once by itself
// and then follow queryChanged().
void CommandeCorbeilleState::rebuild() {
    std::optional<std::pair<QDate, QDate>> days;
    if (range_) days = std::make_pair(range_->first.date(), range_->second.date());
    const docdb::Query q = Commande::getTrashed(device_.db, shop_, proFormat_, days, search_.trimmed().toLower());
    const QString devise = shop_.devise;
    QueryListModel* old = list_;
    // The function given to the model runs long after this call, so it captures the currency by
    // value and not through a local reference.
    list_ = new QueryListModel(
        q,
        [devise](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            const docdb::Map d = doc.data();
            switch (role) {
            case Qt::DisplayRole: return text(d.value(QStringLiteral("numero_commande")));
            case QueryListModel::SubtitleRole: return text(d.value(QStringLiteral("date_commande")));
            case QueryListModel::TrailingRole: return Money::moneyFormat(d.value(QStringLiteral("montant_total")), devise);
            default: return {};
            }
        },
        pageSize, this);
    emit queryChanged();
    // The old model goes after the signal, and only when the event loop gets to it, so receivers
    // can switch to the new one while the old is still alive.
    if (old) old->deleteLater();
}

// row counts in the current model. After a rebuild() the same number may stand for another order.
Commande CommandeCorbeilleState::order(int row) const {
    const docdb::DocumentSnapshot& doc = list_->document(row);
    return Commande::fromJson(doc.id(), doc.data(), device_.clock);
}

QString CommandeCorbeilleState::moneyText(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

// card matters only when the order has no client at all. A client whose name is empty gives the
// "client" text on a row and on a card alike.
QString CommandeCorbeilleState::clientText(const Commande& order, bool card) {
    if (!order.client) return T(card ? "anonymous" : "client");
    const QString nom = text(order.client->value(ClientKeys::nom));
    return nom.isEmpty() ? T("client") : nom;
}

QString CommandeCorbeilleState::cashierText(const Commande& order, const QString& missing) {
    const QString nom = text(order.caissier.value(UtilisateurKeys::nom));
    return nom.isEmpty() ? missing : nom;
}

// Reads the lines from the stored maps. An entry that is not a map is skipped, so the result can
// be shorter than order.lignes and its positions need not match.
std::vector<CommandeCorbeilleState::Line> CommandeCorbeilleState::lines(const Commande& order) {
    std::vector<Line> out;
    for (const docdb::Value& v : order.lignes) {
        if (!v.isMap()) continue;
        const docdb::Map line = v.toMap();
        const docdb::Map produit = line.value(CommandeKeys::produit).toMap();
        Line l;
        const QString nom = text(produit.value(ProduitKeys::nom));
        l.name = nom.isEmpty() ? QStringLiteral("—") : nom;
        l.category = text(produit.value(ProduitKeys::categorie).toMap().value(CategorieKeys::nom));
        l.image = text(produit.value(ProduitKeys::image));
        const docdb::Value q = line.value(CommandeKeys::quantite);
        const docdb::Value p = produit.value(ProduitKeys::prixVente);
        l.quantity = q.isNull() ? QStringLiteral("—") : text(q);
        l.unitPrice = Commande::parseMoneyField(p);
        bool ok = false;
        // A decimal comma is accepted: a quantity of "2,5" is read as 2.5, and at a unit price of
        // 1001 gives 2502.5, rounded to 2503. The price is tested through p because unitPrice is a
        // plain number that cannot say "missing".
        const double quantity = text(q).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // A line missing its quantity or its price counts nothing rather than a guess.
        l.amount = (ok && !p.isNull()) ? Money::roundHalfAwayFromZero(quantity * double(l.unitPrice)) : 0;
        out.push_back(l);
    }
    return out;
}

// The total is the one stored on the order, not a sum of the rows above it. The reduction keeps
// its positive amount and is marked negative, so 500 is drawn as "-500"; passing -500 would double
// the sign.
std::vector<CommandeCorbeilleState::TotalRow> CommandeCorbeilleState::totals(const Commande& o) {
    using Tone = TotalRow::Tone;
    std::vector<TotalRow> rows;
    rows.push_back({QStringLiteral("subtotal"), o.calculateTotalHT()});
    if (o.montantTva > 0) rows.push_back({QStringLiteral("tax"), o.montantTva});
    if (o.reduction > 0) rows.push_back({QStringLiteral("reduction"), o.reduction, false, Tone::Red, true});
    rows.push_back({QStringLiteral("total"), o.montantTotal, true, Tone::Green});
    if (o.montantPayer > 0) rows.push_back({QStringLiteral("amount_paid"), o.montantPayer, false, Tone::Green});
    if (o.credit > 0) rows.push_back({QStringLiteral("remaining_to_pay"), o.credit, false, Tone::Red});
    return rows;
}

// Asks for the user and the permissions at each call, so a change of user counts at once. With no
// user function or nobody signed in the answer is no.
bool CommandeCorbeilleState::canAct() const {
    const auto user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::annulerCommande, device_.permissions());
}

std::optional<CommandeCorbeilleState::Outcome> CommandeCorbeilleState::refused() const {
    if (canAct()) return std::nullopt;
    return Outcome{false, T("access_denied")};
}

QCoro::Task<CommandeCorbeilleState::Outcome> CommandeCorbeilleState::restore(Commande order) {
    if (auto no = refused()) co_return *no;
    try {
        // Success is reported only after the restore has been committed. CommandeTrash reads the
        // order again and repeats the permission check, so it can still refuse here.
        auto restoring = CommandeTrash::restoreFromTrash(order, device_);
        co_await restoring;
    } catch (const std::exception& e) {
        co_return Outcome{false, failureText(e)};
    }
    co_return Outcome{true, T("order_restored_successfully")};
}

QCoro::Task<CommandeCorbeilleState::Outcome> CommandeCorbeilleState::deletePermanently(Commande order) {
    if (auto no = refused()) co_return *no;
    try {
        // The write is not awaited: ok means the removal was handed over, and a later refusal goes
        // to the guard and not into this Outcome.
        removeForGood(device_, device_.db.collection(CommandeKeys::collection).doc(order.id));
    } catch (const std::exception& e) {
        co_return Outcome{false, T("deletion_error") + QStringLiteral(": ") + failureText(e)};
    }
    co_return Outcome{true, T("order_deleted_permanently")};
}

QCoro::Task<CommandeCorbeilleState::Outcome> CommandeCorbeilleState::emptyTrash() {
    if (auto no = refused()) co_return *no;
    try {
        // The range and search are left out on purpose, so orders hidden by the screen's filters
        // are read too.
        auto reading = Commande::getTrashed(device_.db, shop_, proFormat_, std::nullopt, QString()).get();
        const docdb::QuerySnapshot snap = co_await reading;
        // Each order gets its own batch: 25 orders make 25 writes. If one throws, the loop stops,
        // but the removals already handed over stand.
        for (const docdb::DocumentSnapshot& doc : snap.docs()) removeForGood(device_, device_.db.doc(doc.path()));
    } catch (const std::exception& e) {
        co_return Outcome{false, T("empty_trash_error") + QStringLiteral(": ") + failureText(e)};
    }
    co_return Outcome{true, T("trash_emptied_successfully")};
}
