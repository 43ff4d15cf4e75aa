/*
 * Loads a shop's draft orders for a page and carries out the actions on them. A change of search
 * text or day bound is stored and starts load(), which replaces drafts_ and emits changed().
 * Actions such as supprimer and partager return an Outcome, a success flag with a title and a
 * text, and leave the display to the caller. Where the page is used after a wait, a QPointer first
 * tells whether it still exists.
 */
#include "selling/commandes_brouillon_page_state.h"

#include "catalogue/produit_keys.h"
#include "checkout/checkout_args.h"
#include "docdb/types.h"
#include "documents/pdf_invoice_brouillon_api.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "orders/local_panier.h"
#include "pdf/pdf_printing.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "session/utilisateur_keys.h"

#include <QPointer>

namespace {

// Gives the translated sentence, a colon and the error's own text.
QString failure(const char* key, const std::exception& e) {
    return T(key) + QStringLiteral(": ") + WriteGuardService::errorText(e);
}

// No value means that no numeric price was found, so the caller may look elsewhere. A price of 0
// is a value and ends the search.
std::optional<qint64> priceIn(const docdb::Value& map) {
    if (!map.isMap()) return std::nullopt;
    const docdb::Value p = map.toMap().value(ProduitKeys::prixVente);
    if (!p.isNumber()) return std::nullopt;
    return p.toInt();
}

}  // namespace

CommandesBrouillonPageState::CommandesBrouillonPageState(Boutique shop, docdb::Database db, WriteGuardService& guard,
                                                         const platform::Clock& clock, platform::HttpClient& http,
                                                         const SessionUserSource& session, SellingEntry& selling, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), db_(std::move(db)), guard_(guard), clock_(clock), http_(http), session_(session),
      selling_(selling) {}

// The load is started without waiting for it. Quick typing can leave several running at once,
// which the counter in load() sorts out.
void CommandesBrouillonPageState::setSearch(const QString& text) {
    search_ = text;
    runInBackground(load());
}

void CommandesBrouillonPageState::setStartDay(const QDate& day) {
    startDay_ = day;
    runInBackground(load());
}

void CommandesBrouillonPageState::setEndDay(const QDate& day) {
    endDay_ = day;
    runInBackground(load());
}

QCoro::Task<void> CommandesBrouillonPageState::load() {
    QPointer<CommandesBrouillonPageState> self(this);
    // Each load takes the next number. If load 4 starts while load 3 is waiting, load 3 finds
    // generation_ at 4 when it resumes and leaves without a change.
    const quint64 mine = ++generation_;
    loading_ = true;
    // Emitted before the wait so that views can show that loading has begun.
    emit changed();
    const auto user = session_.user();
    const QString search = search_;
    const docdb::Query query = CommandeBrouillon::getBrouillonsUtilisateur(db_, session_, shop_.id, endDay_, startDay_, search,
                                                                          user ? user->id : QString());
    const platform::Clock& clock = clock_;  // outlives the page
    std::vector<CommandeBrouillon> loaded;
    // The error is kept until after the check below instead of being reported in the catch, so the
    // failure of an overtaken load stays silent too.
    std::optional<QString> error;
    try {
        auto reading = getQueryOfflineSafe(guard_, query);
        const docdb::QuerySnapshot snap = co_await reading;
        for (const auto& doc : snap.docs()) loaded.push_back(CommandeBrouillon::fromJson(doc.id(), doc.data(), clock));
    } catch (const std::exception& e) {
        error = failure("load_draft_error", e);
    }
    // A load overtaken by a later keystroke or refresh changes nothing: only the latest counts.
    if (!self || mine != generation_) co_return;
    // Cleared by the latest load alone; an overtaken one leaves the flag set for its successor.
    loading_ = false;
    // After a failure drafts_ keeps the earlier list, and changed() still goes out because
    // loading_ has ended.
    if (error) {
        emit changed();
        emit loadFailed(T("error"), *error);
        co_return;
    }
    drafts_ = std::move(loaded);
    emit changed();
}

QString CommandesBrouillonPageState::startLabel() const {
    return startDay_ ? QStringLiteral("Du: ") + shortDate(QDateTime(*startDay_, QTime(0, 0))) : QStringLiteral("Date de début");
}

QString CommandesBrouillonPageState::endLabel() const {
    return endDay_ ? QStringLiteral("Au: ") + shortDate(QDateTime(*endDay_, QTime(0, 0))) : QStringLiteral("Date de fin");
}

QString CommandesBrouillonPageState::shortDate(const QDateTime& moment) {
    // An invalid moment gives an empty text. Otherwise the local day is used, without leading
    // zeros: the fifth day of the third month begins with 5/3.
    if (!moment.isValid()) return QString();
    const QDate d = moment.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QString CommandesBrouillonPageState::moneyText(qint64 amount) const { return Money::moneyFormat(amount, shop_.devise); }

// A name that is missing, empty or not a string gives the translated "not defined" text.
QString CommandesBrouillonPageState::cashierText(const CommandeBrouillon& draft) {
    const docdb::Value nom = draft.caissier.value(UtilisateurKeys::nom);
    const QString name = nom.isString() ? nom.toString() : QString();
    return name.isEmpty() ? T("not_defined") : name;
}

// The first numeric price wins: the line's own, then its packaging's, then the product's, else 0.
// With none on the line, 500 on the packaging and 450 on the product, the result is 500.
qint64 CommandesBrouillonPageState::prixUnitaire(const docdb::Map& line) {
    if (const auto own = priceIn(docdb::Value(line))) return *own;
    if (const auto pack = priceIn(line.value(CommandeKeys::conditionnement))) return *pack;
    if (const auto product = priceIn(line.value(CommandeKeys::produit))) return *product;
    return 0;
}

// Unlike prixUnitaire, this looks at the product's price alone and ignores one set on the line or
// its packaging.
qint64 CommandesBrouillonPageState::prixUnitaireCommande(const docdb::Map& line) {
    return priceIn(line.value(CommandeKeys::produit)).value_or(0);
}

// The order of the tests matters: a pro-format order is labelled so whatever its credit, and
// status is looked at when less than 1 is owed. An order with a credit of 2500 therefore shows the
// credit even if its status is set.
QString CommandesBrouillonPageState::commandeStatus(const Commande& order, const QString& currency) {
    if (order.proFormat) return QStringLiteral("Pro-Format");
    if (order.credit < 1) return order.status ? QStringLiteral("Livrée") : QStringLiteral("Payée");
    return QStringLiteral("Crédit (") + Money::moneyFormat(order.credit, currency) + QStringLiteral(")");
}

// No value means that resuming is allowed; a finalised draft gives the ready-made refusal, which
// reprendre returns before navigating.
std::optional<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::resumeRefusal(const CommandeBrouillon& draft) {
    if (!draft.isFinalisee()) return std::nullopt;
    return Outcome{false, T("resume_forbidden"), T("cannot_resume_finalized")};
}

// The same convention for deletion: supprimer goes on when this returns no value.
std::optional<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::deleteRefusal(const CommandeBrouillon& draft) {
    if (!draft.isFinalisee()) return std::nullopt;
    return Outcome{false, T("delete_forbidden"), T("cannot_delete_finalized")};
}

QCoro::Task<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::reprendre(Navigator& nav, CommandeBrouillon draft) {
    if (auto no = resumeRefusal(draft)) co_return *no;
    SellingEntry::Options options;
    docdb::Map stored = draft.toJson();
    // The id is put in explicitly so that the map handed to the selling screen names the draft it
    // came from.
    stored.insert(CommandeKeys::id, draft.id);
    options.commandeBrouillon = stored;
    options.fromBottom = true;
    options.replaceAll = true;
    const Boutique shop = shop_;
    // There is no catch here, so a navigation that throws reaches the caller as an exception and
    // not as a failed Outcome.
    auto going = selling_.navigateToHome(nav, shop, options);
    co_await going;
    co_return Outcome{true, {}, {}};
}

QCoro::Task<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::supprimer(CommandeBrouillon draft) {
    if (auto no = deleteRefusal(draft)) co_return *no;
    // Taken before the wait, as the page may be closed while the delete runs.
    QPointer<CommandesBrouillonPageState> self(this);
    try {
        // The guarded delete reports no server failure: starting it is what counts.
        auto removing = draft.remove(db_, guard_);
        co_await removing;
    } catch (const std::exception& e) {
        co_return Outcome{false, T("error"), failure("delete_error", e)};
    }
    // The list is read again only if the page is still there; the success is returned either way.
    // A failed reload does not alter it, since load() reports that through loadFailed.
    if (self) {
        auto reloading = self->load();
        co_await reloading;
    }
    co_return Outcome{true, T("delete_success"), T("draft_deleted_success")};
}

QCoro::Task<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::imprimer(CommandeBrouillon draft) {
    try {
        // The last argument is the one difference from the call in telecharger, which passes true.
        auto printing = PdfInvoiceBrouillonApi::generate(db_, guard_, http_, draft, false);
        co_await printing;
    } catch (const std::exception& e) {
        co_return Outcome{false, T("print_error"), failure("print_invoice_error", e)};
    }
    co_return Outcome{true, {}, {}};
}

QCoro::Task<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::telecharger(CommandeBrouillon draft) {
    try {
        auto sharing = PdfInvoiceBrouillonApi::generate(db_, guard_, http_, draft, true);
        co_await sharing;
    } catch (const std::exception& e) {
        co_return Outcome{false, T("download_error"), failure("download_error_message", e)};
    }
    // Unlike imprimer, whose success carries empty texts, this one returns a message to show.
    co_return Outcome{true, T("download_success_title"), T("download_success")};
}

// Builds the document and renders it to bytes without printing or sharing it. Errors pass through
// to the caller, and partager turns them into an Outcome.
QCoro::Task<QByteArray> CommandesBrouillonPageState::generatePdfBytes(CommandeBrouillon draft) {
    auto building = PdfInvoiceBrouillonApi::generateDocument(db_, guard_, http_, draft);
    const pdf::Document document = co_await building;
    co_return document.render();
}

QCoro::Task<CommandesBrouillonPageState::Outcome> CommandesBrouillonPageState::partager(CommandeBrouillon draft) {
    try {
        // Building and sharing stand in one try, so a failure of either gives the same error
        // title, with the cause in the text.
        auto building = generatePdfBytes(draft);
        const QByteArray bytes = co_await building;
        // The file is named after the order number: number 12 gives brouillon_12.pdf.
        auto sharing = DorvikPrinting::sharePdf(bytes, QStringLiteral("brouillon_") + draft.numeroCommande + QStringLiteral(".pdf"));
        co_await sharing;
    } catch (const std::exception& e) {
        co_return Outcome{false, T("share_error"), failure("share_error_message", e)};
    }
    co_return Outcome{true, {}, {}};
}

QCoro::Task<void> CommandesBrouillonPageState::createDraft(Navigator& nav) {
    QPointer<CommandesBrouillonPageState> self(this);
    CheckoutArgs args;
    args.boutique = shop_;
    auto opening = nav.open<CheckoutScreen>(args);
    const std::optional<CheckoutResult> result = co_await opening;
    // The checkout may stay open for long, so the page is checked first. Without a result the list
    // is not read again.
    if (!self || !result) co_return;
    auto reloading = self->load();
    co_await reloading;
}

// A draft with no order attached gives no value without a query. Otherwise the order is searched
// for by number and id together, and an error of the search is left to the caller.
QCoro::Task<std::optional<Commande>> CommandesBrouillonPageState::linkedOrder(CommandeBrouillon draft) {
    if (!draft.commande) co_return std::nullopt;
    const QString numero = draft.commande->numeroCommande;
    const QString id = draft.commande->id;
    const Boutique shop = shop_;
    auto finding = Commande::getByCommandNumber(db_, clock_, shop, numero, id);
    std::optional<Commande> found = co_await finding;
    co_return found;
}
