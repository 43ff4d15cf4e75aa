/*
 * Holds the choices of one return form and runs its two asynchronous steps. load() fills the
 * product list and preselects an entry, the setters then adjust the choices, and submit() hands
 * them to RetourDefectueuxService::creer. Both coroutines take a QPointer to the state and touch
 * members after the wait only once that pointer is known to be alive. Changes reach the view
 * through changed().
 */
#include "stock_control/retour_defectueux_sheet_state.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"

#include <QPointer>

namespace {
const QString kRetourSheetExceptionPrefix = QStringLiteral("Exception: ");
}  // namespace

RetourDefectueuxSheetState::RetourDefectueuxSheetState(RetourDefectueuxSources sources, Commande commande, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), commande_(std::move(commande)), shop_(std::move(shop)) {}

QCoro::Task<void> RetourDefectueuxSheetState::load() {
    // Set before the first suspension, so a second call returns at once even while the read is
    // under way. A failed read is not repeated either.
    if (loaded_) co_return;
    loaded_ = true;
    QPointer<RetourDefectueuxSheetState> self(this);
    // The frame keeps its own writer and service: the read may outlive the sheet.
    const RetourDefectueuxSources sources = sources_;
    // service refers to the writer that sources owns, so sources is declared first and destroyed
    // after it.
    const RetourDefectueuxService service = sources.service();
    std::vector<RetourLigneDisponible> lignes;
    std::optional<QString> failure;
    try {
        QCoro::Task<std::vector<RetourLigneDisponible>> reading = service.lignesDisponibles(commande_);
        lignes = co_await reading;
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self) co_return;
    loading_ = false;
    lignes_ = std::move(lignes);
    // 1 is a valid quantity for whatever the loop below selects, since peutRetourner() means at
    // least one unit is left.
    quantite_ = 1;
    selected_.reset();
    for (size_t i = 0; i < lignes_.size(); ++i)
        if (lignes_[i].peutRetourner()) {
            selected_ = i;
            break;
        }
    // After a failure lignes_ is empty and nothing is selected, so the failure text must be tested
    // first or it would read as "nothing left".
    if (failure) error_ = failure;
    else if (!selected_) error_ = AppTranslations::tr(QStringLiteral("retour_def_none_left"));
    else error_.reset();
    emit changed();
}

void RetourDefectueuxSheetState::select(size_t index) {
    if (loading_ || index >= lignes_.size() || !lignes_[index].peutRetourner()) return;
    selected_ = index;
    quantite_ = 1;
    emit changed();
}

void RetourDefectueuxSheetState::decrease() {
    if (!canDecrease()) return;
    --quantite_;
    emit changed();
}

// Stops at restante(): with 5 sold and 2 already returned, the quantity goes 1, 2, 3 and a further
// call changes nothing.
void RetourDefectueuxSheetState::increase() {
    if (!canIncrease()) return;
    ++quantite_;
    emit changed();
}

void RetourDefectueuxSheetState::setMotif(MotifRetourDefectueux motif) {
    if (motif_ == motif) return;
    motif_ = motif;
    emit changed();
}

void RetourDefectueuxSheetState::setCompensation(CompensationRetourDefectueux compensation) {
    if (compensation_ == compensation) return;
    compensation_ = compensation;
    emit changed();
}

void RetourDefectueuxSheetState::setCommentaire(const QString& text) {
    if (commentaire_ == text) return;
    commentaire_ = text;
    emit changed();
}

qint64 RetourDefectueuxSheetState::montant() const {
    const RetourLigneDisponible* l = selected();
    return l ? RetourDefectueuxService::montantPour(commande_, l->ligne, quantite_) : 0;
}

QString RetourDefectueuxSheetState::montantText() const { return Money::moneyFormat(docdb::Value(montant()), shop_.devise); }

QCoro::Task<RetourDefectueuxSheetState::Outcome> RetourDefectueuxSheetState::submit() {
    // submitting_ is raised before the first suspension, so a second press during the recording
    // gets the default outcome, ignored.
    if (!selected_ || submitting_ || loading_) co_return Outcome{};
    submitting_ = true;
    emit changed();
    QPointer<RetourDefectueuxSheetState> self(this);
    // The recording runs to its end even when the sheet closes: its frame keeps what it uses.
    const RetourDefectueuxSources sources = sources_;
    const RetourDefectueuxService service = sources.service();
    // A copy, because selected() points into lignes_, which goes away with the state.
    const RetourLigneDisponible ligne = *selected();
    Outcome out;
    try {
        QCoro::Task<RetourDefectueux> creating = service.creer(commande_, commentaire_, compensation_, ligne, motif_, quantite_);
        out.retour = co_await creating;
        out.kind = Outcome::Kind::recorded;
    } catch (const std::exception& e) {
        out.kind = Outcome::Kind::refused;
        out.error = failureText(e);
    }
    // closed replaces recorded or refused here, but retour or error keeps what the recording
    // produced.
    if (!self) {
        out.kind = Outcome::Kind::closed;
        co_return out;
    }
    // A recorded return closes the sheet: the button stays disabled until then.
    if (out.kind == Outcome::Kind::refused) {
        submitting_ = false;
        emit changed();
    }
    co_return out;
}

QString RetourDefectueuxSheetState::successText(const RetourDefectueux& r, const Boutique& shop) {
    // A refund's text gives the amount and number; another compensation's gives the number,
    // quantity and product.
    if (r.compensation == CompensationRetourDefectueux::remboursement)
        return AppTranslations::trParams(QStringLiteral("retour_def_success_refund"),
                                         {{QStringLiteral("amount"), Money::moneyFormat(docdb::Value(r.montant), shop.devise)},
                                          {QStringLiteral("numero"), r.numero}});
    return AppTranslations::trParams(QStringLiteral("retour_def_success"), {{QStringLiteral("numero"), r.numero},
                                                                             {QStringLiteral("qty"), QString::number(r.quantite)},
                                                                             {QStringLiteral("produit"), r.produitNom}});
}

QString RetourDefectueuxSheetState::failureText(const std::exception& e) {
    // Removes one prefix only, matching letter case: "Exception: Exception: x" becomes "Exception:
    // x".
    QString text = QString::fromUtf8(e.what());
    if (text.startsWith(kRetourSheetExceptionPrefix)) text = text.mid(kRetourSheetExceptionPrefix.size());
    return text;
}
