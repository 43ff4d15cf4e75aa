/*
 * Turns what was typed in an expense or cash entry form into one write through DepenseService, and
 * an Outcome that tells the sheet what to do next. The constructor fills the values, from the
 * stored entry when editing; basicCheck() and next() guard the wizard's first step; submit() goes
 * through the amount, the till's balance, the type and the write, stopping at the first refusal.
 * The kind decides the source, the key of the other party's name and whether a type is carried.
 */
#include "expenses/depense_entry_state.h"

#include "cash/caisse.h"
#include "errors/error.h"
#include "expenses/depense_keys.h"
#include "expenses/type_mouvement_cash_service.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "foundation/search_terms.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace DK = DepenseKeys;
using docdb::Map;
using docdb::Value;
using Outcome = DepenseEntryState::Outcome;

namespace {

// Blank after trimming: stored as null.
Value textOrNull(const QString& text) { return text.trimmed().isEmpty() ? Value() : Value(text.trimmed()); }

Outcome outcome(Outcome::Status status, const QString& titleKey, const QString& message, const QString& id = {}) {
    Outcome o;
    o.status = status;
    o.titleKey = titleKey;
    o.message = message;
    o.id = id;
    return o;
}

// The app's own errors give the text of their translation key; other standard exceptions give
// their own text less one leading marker, so "Exception: no network" reads "no network". Whatever
// else is thrown ends in the text for an unknown error.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        return AppTranslations::tr(e.translationKey());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()).remove(QRegularExpression(QStringLiteral("^Exception: ")));
    } catch (...) {
    }
    return AppTranslations::tr(dorvik::kUnknownErrorKey);
}

}  // namespace

const QStringList& DepenseEntryState::sources() {
    namespace S = DK::Sources;
    static const QStringList list{S::caisse, S::banque, S::portefeuille, S::autre};
    return list;
}

const QStringList& DepenseEntryState::moyensPaiement() {
    namespace M = DK::MoyensPaiement;
    static const QStringList list{M::especes, M::cheque, M::virement, M::orangeMoney, M::momo, M::carte, M::autre};
    return list;
}

QString DepenseEntryState::sourceLabel(const QString& value) {
    namespace S = DK::Sources;
    if (value == S::caisse) return AppTranslations::tr(QStringLiteral("cash_register"));
    if (value == S::banque) return AppTranslations::tr(QStringLiteral("bank"));
    if (value == S::portefeuille) return AppTranslations::tr(QStringLiteral("electronic_wallet"));
    if (value == S::autre) return AppTranslations::tr(QStringLiteral("expense_source_other"));
    return value;
}

QString DepenseEntryState::moyenPaiementLabel(const QString& value) {
    namespace M = DK::MoyensPaiement;
    static const std::vector<std::pair<QString, const char*>> labels{
        {M::especes, "payment_cash"},       {M::cheque, "payment_check"}, {M::virement, "payment_transfer"},
        {M::orangeMoney, "payment_orange_money"}, {M::momo, "payment_momo"}, {M::carte, "payment_card"},
        {M::autre, "expense_source_other"}};
    for (const auto& [v, key] : labels)
        if (v == value) return AppTranslations::tr(QString::fromLatin1(key));
    return value;
}

bool DepenseEntryState::mayOpen(const Boutique& shop, const CashDevice& device) {
    return Caisse::haveOpenCashRegister(shop.id, device);
}

// A new expense starts with no source, which basicCheck() refuses until one is chosen; a cash
// entry is set to the till, on an edit too, whatever source was stored. The entry is read from
// editing_, as the parameter has been moved from.
DepenseEntryState::DepenseEntryState(Kind kind, CashDevice device, DepenseService& service, TypeMouvementCashService& types,
                                     Boutique shop, std::optional<Depense> editing)
    : kind_(kind), device_(std::move(device)), service_(service), typeService_(types), shop_(std::move(shop)),
      editing_(std::move(editing)) {
    if (kind_ == Kind::entree) values.source = DK::Sources::caisse;
    if (!editing_) return;
    const Depense& d = *editing_;
    values.source = kind_ == Kind::entree ? DK::Sources::caisse : d.source;
    values.montant = MoneyField::textOfStored(d.montant, MoneyField::decimalsOf(shop_.devise));
    values.nom = d.nomBeneficiaire.value_or(QString());
    values.moyenPaiement = d.moyenPaiement.value_or(QString());
    values.noCheque = d.noCheque.value_or(QString());
    values.typeId = d.typeMouvementCash ? d.typeMouvementCash->id : QString();
    values.description = d.description;
}

QString DepenseEntryState::titleKey() const {
    if (kind_ == Kind::entree) return editing() ? QStringLiteral("expense_edit_in") : QStringLiteral("expense_add_in");
    return editing() ? QStringLiteral("expense_edit_out") : QStringLiteral("expense_add_out");
}

QString DepenseEntryState::savedKey() const {
    if (editing()) return QStringLiteral("expense_updated");
    return kind_ == Kind::entree ? QStringLiteral("expense_in_saved") : QStringLiteral("expense_saved");
}

bool DepenseEntryState::showsChequeField() const { return values.moyenPaiement == DK::MoyensPaiement::cheque; }

std::optional<qint64> DepenseEntryState::amount() const { return MoneyField::parse(values.montant, shop_.devise); }

// The order decides which message wins: "0" paid by cheque without a number asks for the number
// first. Text that cannot be read as an amount counts as 0 and so ends, like 0 itself, in
// "expense_amount_positive".
QString DepenseEntryState::basicCheck() const {
    if (values.source.trimmed().isEmpty()) return QStringLiteral("expense_select_source");
    if (values.montant.trimmed().isEmpty()) return QStringLiteral("expense_enter_amount");
    if (showsChequeField() && values.noCheque.trimmed().isEmpty()) return QStringLiteral("expense_enter_check");
    if (amount().value_or(0) < 1) return QStringLiteral("expense_amount_positive");
    return {};
}

QString DepenseEntryState::next() {
    const QString failed = basicCheck();
    if (failed.isEmpty()) step_ = 1;
    return failed;
}

std::optional<QString> DepenseEntryState::storedReceipt() const {
    if (!editing_ || !editing_->justificatifUrl || editing_->justificatifUrl->isEmpty()) return std::nullopt;
    return editing_->justificatifUrl;
}

// Reads into a separate list and swaps it in at the end, so a failed query leaves the earlier
// types in place; a type that cannot be read is skipped. It writes to the state after the await,
// so the caller must keep the state alive until then.
QCoro::Task<void> DepenseEntryState::loadTypes() {
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(device_.guard, TypeMouvementCash::get(device_.db, shop_.id));
    std::vector<TypeMouvementCash> read;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        try {
            read.push_back(TypeMouvementCash::fromJson(doc.id(), doc.data()));
        } catch (const std::exception&) {
        }
    }
    types = std::move(read);
}

QString DepenseEntryState::money(qint64 amount) const { return Money::moneyFormat(Value(amount), shop_.devise); }

// For a stored till expense of 3000, cashEffect() is -3000 and before is 3000. Raising it to 5000
// gives 2000; lowering it to 2000 gives -1000, and submit() skips the balance check for anything
// not above 0. An expense moved to the till from another source had no cash effect, so its whole
// amount counts.
qint64 DepenseEntryState::tillIncrease(qint64 montant) const {
    if (kind_ == Kind::entree || values.source != DK::Sources::caisse) return 0;
    // An edit asks the till only for what goes out beyond what went out already.
    const qint64 before = editing_ ? -editing_->cashEffect() : 0;
    return montant - before;
}

// Tries in turn the loaded list, the type stored with the edited entry, then the shop's default.
// An id found in neither place reaches the default, the one step here that can suspend.
QCoro::Task<std::optional<TypeMouvementCash>> DepenseEntryState::chosenType() {
    if (kind_ == Kind::entree) co_return std::nullopt;
    if (!values.typeId.isEmpty())
        for (const TypeMouvementCash& t : types)
            if (t.id == values.typeId) co_return t;
    // An edit saved before the types arrived, or whose type was deleted since, keeps the type it
    // was stored with rather than falling back to "Autre".
    if (editing_ && editing_->typeMouvementCash && editing_->typeMouvementCash->id == values.typeId)
        co_return *editing_->typeMouvementCash;
    // An expense always carries a type: the shop's "Autre", made at its first need.
    co_return co_await typeService_.defaultType(shop_);
}

Map DepenseEntryState::document(qint64 montant, const std::optional<TypeMouvementCash>& type) const {
    // The clock is read once, so the day key, the date and the entry number agree even when the
    // save falls on midnight.
    const QDateTime now = device_.now();
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    const bool cheque = showsChequeField();
    Map m;
    m.insert(DK::montant, montant);
    if (kind_ == Kind::sortie) {
        m.insert(DK::source, values.source);
        m.insert(DK::nomBeneficiaire, textOrNull(values.nom));
    } else {
        m.insert(DK::nomPayeur, textOrNull(values.nom));
    }
    m.insert(DK::moyenPaiement, textOrNull(values.moyenPaiement));
    // A number typed before another method was chosen is no cheque's.
    m.insert(DK::noCheque, cheque ? textOrNull(values.noCheque) : Value());
    m.insert(DK::description, values.description);
    m.insert(DK::boutique, shop_.toJson());
    m.insert(DK::caissier, user ? Value(user->toJson()) : Value(Map{}));
    m.insert(DK::dateOnly, Dates::dayKey(now.date()));
    m.insert(DK::dateDepense, Value(now));
    m.insert(DK::numeroDepense, SearchTerms::orderNumberFrom(int(QRandomGenerator::global()->bounded(10000)), now));
    if (kind_ == Kind::entree) {
        m.insert(DK::source, DK::Sources::caisse);
        // This null is what marks money in: isEntree() is true for an entry without a type.
        m.insert(DK::typeMouvementCash, Value());
        m.insert(DK::categories, Value());
        m.insert(DK::produits, Value());
    } else {
        m.insert(DK::typeMouvementCash, type ? Value(type->toJson()) : Value());
        m.insert(DK::categories, Value());
        m.insert(DK::categoriesDisplay, Value());
        m.insert(DK::produits, Value());
        m.insert(DK::produitsDisplay, Value());
    }
    return m;
}

// Leaves out the date, number, cashier and shop, so an edit does not restate who recorded the
// entry or when. Cleared fields go in as null rather than being left out: changing from cheque to
// cash puts null in place of the old number.
Map DepenseEntryState::patch(qint64 montant, const std::optional<TypeMouvementCash>& type) const {
    Map m;
    m.insert(DK::montant, montant);
    if (kind_ == Kind::sortie) {
        m.insert(DK::source, values.source);
        m.insert(DK::nomBeneficiaire, textOrNull(values.nom));
        // A null here would make isEntree() take the expense for a cash entry, so without a type
        // the key is left out.
        if (type) m.insert(DK::typeMouvementCash, type->toJson());
    } else {
        m.insert(DK::nomPayeur, textOrNull(values.nom));
    }
    m.insert(DK::moyenPaiement, textOrNull(values.moyenPaiement));
    m.insert(DK::noCheque, showsChequeField() ? textOrNull(values.noCheque) : Value());
    m.insert(DK::description, values.description);
    return m;
}

// Takes the shared pointer by value, so the coroutine's frame keeps the state alive across the
// awaits even if the sheet lets go of it. Nothing is written to the entry before the amount, the
// balance and the type have passed.
QCoro::Task<Outcome> DepenseEntryState::submit(std::shared_ptr<DepenseEntryState> self) {
    using S = Outcome::Status;
    DepenseEntryState& s = *self;
    // The cash entry form has no wizard step to ask for the number, so it is asked for here; an
    // expense's is asked for by basicCheck(), which next() runs.
    if (s.kind_ == Kind::entree && s.showsChequeField() && s.values.noCheque.trimmed().isEmpty())
        co_return outcome(S::refused, QStringLiteral("expense_field_required"), AppTranslations::tr(QStringLiteral("expense_enter_check")));
    const qint64 montant = s.amount().value_or(0);
    if (montant <= 0)
        co_return outcome(S::invalidAmount, QStringLiteral("invalid_amount"), AppTranslations::tr(QStringLiteral("expense_amount_positive")));

    if (const qint64 increase = s.tillIncrease(montant); increase > 0) {
        qint64 balance = 0;
        try {
            balance = co_await Caisse::getTotalTransactions(s.shop_, s.device_.now(), s.device_);
        } catch (...) {
            co_return outcome(S::refused, QStringLiteral("error"), errorText(std::current_exception()));
        }
        // A balance equal to the increase passes and empties the till. With 1500 in the till,
        // raising an expense of 3000 to 5000 is refused, and the message names the extra 2000, not
        // the 5000 typed.
        if (balance < increase) {
            QString message = AppTranslations::tr(QStringLiteral("expense_insufficient_funds_message"));
            message.replace(QStringLiteral("@amount"), s.money(increase)).replace(QStringLiteral("@balance"), s.money(balance));
            co_return outcome(S::insufficientFunds, QStringLiteral("expense_insufficient_funds"), message);
        }
    }

    // Resolved after the balance check, so an expense refused for lack of funds does not make the
    // shop's "Autre" on the way.
    std::optional<TypeMouvementCash> type;
    try {
        type = co_await s.chosenType();
    } catch (...) {
        co_return outcome(S::refused, QStringLiteral("error"), errorText(std::current_exception()));
    }

    // Named before the awaits: temporaries of a conditional do not survive a suspension.
    std::optional<QByteArray> receipt;
    // The bytes are copied and the picked photo is kept until the write is recorded, so after a
    // failure the person can submit again without choosing it anew.
    if (s.receipt_) receipt = s.receipt_->bytes;
    DepenseOutcome written;
    if (s.editing_) {
        Map patch = s.patch(montant, type);
        written = co_await s.service_.updateAtomic(*s.editing_, std::move(patch), std::move(receipt));
    } else {
        Map document = s.document(montant, type);
        written = co_await s.service_.createAtomic(std::move(document), std::move(receipt));
    }
    // Tested before recorded(), so that a closed session gets its own title and status instead of
    // the general error.
    if (written.status == DepenseOutcome::Status::noOpenSession)
        co_return outcome(S::sessionClosed, QStringLiteral("expense_cash_closed_title"),
                          AppTranslations::tr(QStringLiteral("expense_cash_closed_message")), written.id);
    if (!written.recorded()) co_return outcome(S::refused, QStringLiteral("error"), errorText(written.error), written.id);
    s.receipt_.reset();
    co_return outcome(S::saved, QStringLiteral("expense_operation_done"), AppTranslations::tr(s.savedKey()), written.id);
}
