/*
 * Turns one lease and its live transactions into the texts, tiles and tones a view can show, and
 * runs the lease's actions. start() registers a snapshot listener; each snapshot is parsed whole
 * and goes to appliquer, which rebuilds the figures, the payment tiles and the due date tiles
 * together, while a failure goes to echec, which empties them. Both end with financesChanged, and
 * the getters then read those stored results without querying again. The actions are coroutines
 * that hand the work to a service and turn its result or its exception into an Outcome. Since the
 * sheet can close during a wait, they and the callbacks work on copies or behind a guarded
 * pointer.
 */
#include "real_estate/immo_contrat_sheet_state.h"

#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immobilier_du_au_jour.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/error_texts.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/money.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immo_fields.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immobilier_contrat_pdf_service.h"
#include "real_estate/immobilier_contrat_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcImmoContratSheet, "dorvik.real_estate.lease_sheet")

using IcsOutcome = ImmoContratSheetState::Outcome;
using IcsTone = ImmoContratSheetState::Tone;

// QDateTime gives an empty string for an invalid date, so such a date shows as blank text, not as
// an error.
QString icsDate(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString icsShortDate(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yy")); }

// A value that is not a string reads as empty, so callers test for emptiness alone and choose
// their own placeholder.
QString icsText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}

// The failure the person reads, logged beside it.
IcsOutcome icsFailed(const std::exception_ptr& error, const QString& title) {
    // Two texts come from the same error: the sentence for the person goes into the Outcome, while
    // the log line gets the text from FirestoreIndexDebug.
    const QString message = ImmoContratSheetState::messageOf(error);
    qCWarning(lcImmoContratSheet).noquote() << title << "failed:" << FirestoreIndexDebug::errorMessage(error);
    return IcsOutcome{IcsOutcome::Kind::failed, message, title, {}, {}};
}

// Both texts may stay empty: an action whose result is the PDF or the invoice fills that field in
// afterwards and has no sentence to show.
IcsOutcome icsDone(const QString& message = {}, const QString& title = {}) {
    return IcsOutcome{IcsOutcome::Kind::done, message, title, {}, {}};
}
}  // namespace

// documentsUrls_ is read from the member contrat_, not from the parameter, which has been moved
// from by then. This relies on contrat_ being declared before documentsUrls_ in the class, because
// members are initialised in declaration order.
ImmoContratSheetState::ImmoContratSheetState(ImmoSources sources, Boutique shop, ContratLocation contrat, QObject* parent)
    : QObject(parent), s_(sources), shop_(std::move(shop)), contrat_(std::move(contrat)), documentsUrls_(contrat_.documentsUrls) {}

ImmoContratSheetState::~ImmoContratSheetState() { stop(); }

QString ImmoContratSheetState::montant(qint64 amount) const { return Money::moneyFormat(docdb::Value(amount), shop_.devise); }

QString ImmoContratSheetState::sousTitre() const { return icsText(contrat_.bien, BienImmobilierKeys::nom); }

// The property and the tenant are read from the maps held inside the lease, so no lookup is made
// here. A missing name becomes a dash, which keeps the first eight rows present for every lease;
// only charges and deposit can be absent.
QList<ImmoContratSheetState::Row> ImmoContratSheetState::termes() const {
    const QString bien = sousTitre();
    const QString locataire =
        ActeurImmobilier::nomCompletDe(contrat_.locataire);
    QList<Row> rows{
        {T("immo_terme_bien"), bien.isEmpty() ? QStringLiteral("—") : bien},
        {T("immo_terme_affectation"), ImmoShownLabel::of(BienImmobilier::affectationLabelFromMap(contrat_.bien))},
        {T("immo_terme_locataire"), locataire.isEmpty() ? QStringLiteral("—") : locataire},
        {T("immo_terme_statut"), ImmoShownLabel::of(contrat_.statutLabel())},
        {T("immo_terme_periode"), icsDate(contrat_.dateDebut) + QStringLiteral(" → ") + icsDate(contrat_.dateFin)},
        {T("immo_terme_duree"), CountText::tr(QStringLiteral("immo_terme_duree_mois"), contrat_.duree)},
        {T("immo_terme_paiement"), ImmoShownLabel::periodicite(contrat_.periodicitePaiementMois)},
        {T("immo_terme_loyer"), montant(contrat_.loyerMensuel)},
    };
    if (contrat_.chargesMensuelles > 0) rows << Row{T("immo_terme_charges"), montant(contrat_.chargesMensuelles)};
    if (contrat_.caution > 0) rows << Row{T("immo_terme_caution"), montant(contrat_.caution)};
    return rows;
}

std::function<void(QStringList)> ImmoContratSheetState::documentsWriter() {
    // Values only, and the sheet through a guard: an upload may end after the sheet has gone.
    const ImmoSources sources = s_;
    // The lambda owns this copy, so the write needs nothing from the sheet, and a writer handed
    // out earlier keeps working after the sheet is destroyed.
    const ContratLocation contrat = contrat_;
    QPointer<ImmoContratSheetState> self(this);
    return [sources, contrat, self](QStringList urls) {
        try {
            // The map names a single field, and the list it carries is the complete new one: a
            // caller that passes only the added document would drop the others.
            contrat.update(sources, docdb::Map{{ContratLocationKeys::documentsUrls, ImmoFields::toArray(urls)}});
        } catch (const std::exception& e) {
            // The failure ends here, in the log. documentsUrls_ keeps its former list and no
            // signal is sent, so the sheet goes on showing what it had before the change.
            qCWarning(lcImmoContratSheet) << "documents not written:" << contrat.id << e.what();
            return;
        }
        // Tested after the write, not before it: the list must be stored whether or not the sheet
        // still exists. QPointer turns null when the object is destroyed.
        if (!self) return;
        self->documentsUrls_ = std::move(urls);
        emit self->documentsChanged();
    };
}

bool ImmoContratSheetState::peutEmettreFacture() const { return actif() && ImmoPermissions(s_.session).canGenerateDocuments(); }

bool ImmoContratSheetState::peutEnregistrerPaiement() const {
    return actif() && ImmoPermissions(s_.session).can(UserAction::ajouterPaiementsImmobiliers);
}

// Unlike invoicing, recording a payment or terminating, this does not ask for an active lease; the
// right alone decides.
bool ImmoContratSheetState::peutModifier() const { return ImmoPermissions(s_.session).can(UserAction::ajouterModifierContrats); }

bool ImmoContratSheetState::peutResilier() const { return actif() && ImmoPermissions(s_.session).can(UserAction::resilierContrats); }

bool ImmoContratSheetState::peutSupprimerPaiement() const { return ImmoPermissions(s_.session).canAddPaiements(); }

// Adds the transaction's status to the right tested by the overload without argument. For a given
// transaction this and peutRembourser are never both true: a pending one of 50 000 can be deleted,
// and once paid it can only be refunded.
bool ImmoContratSheetState::peutSupprimerPaiement(const TransactionImmobiliere& t) const {
    return peutSupprimerPaiement() && t.statut != StatutTransaction::paye;
}

bool ImmoContratSheetState::peutRembourser(const TransactionImmobiliere& t) const {
    return peutSupprimerPaiement() && t.statut == StatutTransaction::paye;
}

void ImmoContratSheetState::start() {
    // A second call while listening changes nothing. Without this test the registration would be
    // overwritten and each snapshot could be applied twice.
    if (listener_.isActive()) return;
    QPointer<ImmoContratSheetState> self(this);
    const docdb::Query query = TransactionImmobiliere::getByContrat(s_.db, shop_, contrat_.id);
    listener_ = query.addSnapshotListener(
        [self](const docdb::QuerySnapshot& snap) {
            if (!self) return;
            // Read once per snapshot, so that all its transactions are parsed against the same
            // moment.
            const QDateTime now = self->s_.clock.now();
            std::vector<TransactionImmobiliere> transactions;
            try {
                // The whole list is built before anything is applied. One document that cannot be
                // parsed sends the block to echec and appliquer is not reached, so the totals
                // never rest on part of a snapshot.
                for (const docdb::DocumentSnapshot& doc : snap.docs())
                    transactions.push_back(TransactionImmobiliere::fromJson(doc.id(), doc.data(), now));
            } catch (...) {
                // A figure without one of the lease's transactions would be wrong: none is shown.
                self->echec(std::current_exception());
                return;
            }
            self->appliquer(transactions);
        },
        [self](const docdb::Error& e) {
            if (self) self->echec(std::make_exception_ptr(e));
        });
}

// Resetting the registration lets start() listen again later. The last figures stay as they are,
// and no signal is sent.
void ImmoContratSheetState::stop() {
    listener_.remove();
    listener_ = {};
}

// Everything computed from earlier snapshots is dropped, so old amounts cannot stand beside the
// error text. groupes_ must go back to 0 together with echeances_, or autresEcheances would
// announce due dates that are no longer listed. A later call to appliquer clears the error and
// fills the block again.
void ImmoContratSheetState::echec(const std::exception_ptr& error) {
    FirestoreIndexDebug::logError(error, QStringLiteral("immo_contrat_transactions"));
    etat_ = Etat::echec;
    erreur_ = messageOf(error);
    erreurIndex_ = FirestoreIndexDebug::isIndexError(error);
    erreurBrute_ = error;
    financier_ = {};
    paiements_.clear();
    echeances_.clear();
    groupes_ = 0;
    emit financesChanged();
}

// Two lists are used from here on. The due dates and the totals come from echeancier, which also
// holds the planned dates not yet written, while the payment tiles come from the stored
// transactions only. Mixing them up would either understate the debt or list payments that do not
// exist.
void ImmoContratSheetState::appliquer(const std::vector<TransactionImmobiliere>& transactions) {
    const QDateTime now = s_.clock.now();
    etat_ = Etat::pret;
    erreur_.clear();
    erreurIndex_ = false;
    erreurBrute_ = nullptr;
    // The schedule's unwritten due dates count too: a tenant who never got an invoice still owes.
    const std::vector<TransactionImmobiliere> echeancier = ImmobilierDuAuJour::avecEcheancesPrevues(contrat_, transactions, now);
    financier_ = ImmobilierContratFinancierService::compute(echeancier, now);

    // The pointers refer to elements of the parameter and are used only within this call; each
    // tile takes its own copy of the transaction.
    std::vector<const TransactionImmobiliere*> settled;
    for (const TransactionImmobiliere& t : transactions)
        if (t.statut == StatutTransaction::paye || t.statut == StatutTransaction::annule) settled.push_back(&t);
    // Newest first, by payment date, or by planned date when there is none. A payment planned for
    // 1 March and paid on 5 March sorts as 5 March, so a cancelled one without payment date,
    // planned for 10 March, comes before it. Equal dates keep the order of the snapshot.
    std::stable_sort(settled.begin(), settled.end(), [](const TransactionImmobiliere* a, const TransactionImmobiliere* b) {
        return a->datePaiement.value_or(a->datePrevue) > b->datePaiement.value_or(b->datePrevue);
    });
    paiements_.clear();
    for (const TransactionImmobiliere* t : settled) {
        PaiementTile tile;
        tile.transaction = *t;
        tile.annule = t->statut == StatutTransaction::annule;
        // The deposit is due date 0.
        tile.badge = t->numeroEcheance && *t->numeroEcheance >= 1 ? QString::number(*t->numeroEcheance) : QStringLiteral("C");
        tile.reference = t->reference;
        tile.detail = ImmoShownLabel::of(t->typeLabel()) + (tile.annule ? T("immo_paiement_annule")
                                                    : trParams(QStringLiteral("immo_paiement_paye_le"),
                                                               {{QStringLiteral("date"), t->datePaiement ? icsDate(*t->datePaiement)
                                                                                                         : QStringLiteral("—")}}));
        // A refund record is kept cancelled so that no total counts it; it reads as what it is.
        if (t->type == TypeTransaction::remboursement && t->statut == StatutTransaction::annule) {
            // Replaces the flag and the text set just above, so the refund carries its date
            // instead of the cancelled wording.
            tile.annule = false;
            tile.detail = ImmoShownLabel::of(t->typeLabel()) + trParams(QStringLiteral("immo_paiement_le"),
                                                    {{QStringLiteral("date"), t->datePaiement ? icsDate(*t->datePaiement) : QStringLiteral("—")}});
        }
        if (t->periodeDebut && t->periodeFin)
            tile.periode = icsShortDate(*t->periodeDebut) + QStringLiteral(" → ") + icsShortDate(*t->periodeFin);
        tile.montant = montant(t->montant);
        paiements_ << tile;
    }

    const std::vector<EcheanceContratGroupe> groups = ImmobilierContratFinancierService::groupEcheances(echeancier, now);
    // Counted before the cut below, because autresEcheances subtracts the tiles shown from it: 12
    // groups give 8 tiles and 4 others.
    groupes_ = int(groups.size());
    echeances_.clear();
    for (const EcheanceContratGroupe& g : groups) {
        if (echeances_.size() >= kEcheancesMontrees) break;
        EcheanceTile tile;
        tile.badge = QString::number(g.numeroPeriode);
        tile.date = icsDate(g.dateEcheance);
        if (g.periodeDebut && g.periodeFin) {
            tile.periode = icsShortDate(*g.periodeDebut) + QStringLiteral(" → ") + icsShortDate(*g.periodeFin);
            // The number of months is appended only to a period with both ends; a group without a
            // frequency shows the two dates alone.
            if (g.periodiciteMois) tile.periode += CountText::tr(QStringLiteral("immo_periode_mois"), *g.periodiciteMois);
        }
        tile.montant = montant(g.montantTotal);
        switch (g.statut) {
            case StatutTransaction::paye:
                tile.statut = T("immo_echeance_paye");
                tile.tone = Tone::paid;
                break;
            case StatutTransaction::enAttente:
                // A status stored as pending says nothing about the date having passed, so the
                // group is compared with now. It then reads the same as one stored as late.
                if (g.estEnRetard(now)) {
                    tile.statut = T("immo_echeance_retard");
                    tile.tone = Tone::late;
                } else {
                    tile.statut = T("immo_echeance_attente");
                    tile.tone = Tone::pending;
                }
                break;
            case StatutTransaction::enRetard:
                tile.statut = T("immo_echeance_retard");
                tile.tone = Tone::late;
                break;
            case StatutTransaction::annule:
                tile.statut = T("immo_echeance_annule");
                tile.tone = Tone::cancelled;
                break;
        }
        echeances_ << tile;
    }
    // Sent once, after every field has been replaced, so a slot reading several getters sees them
    // all from the same snapshot.
    emit financesChanged();
}

double ImmoContratSheetState::progression() const {
    // Also keeps the division away from zero. With 300 000 paid out of 1 200 000 the result is
    // 0.25; with 1 300 000 paid, the clamp holds it at 1.
    if (financier_.totalContractuel < 1) return 0;
    return std::clamp(double(financier_.totalPaye) / double(financier_.totalContractuel), 0.0, 1.0);
}

QString ImmoContratSheetState::compteEcheances() const {
    return trParams(QStringLiteral("immo_echeances_payees"), {{QStringLiteral("paid"), QString::number(financier_.nombreEcheancesPayees)},
                                                              {QStringLiteral("total"), QString::number(financier_.nombreEcheances)}});
}

QList<ImmoContratSheetState::Row> ImmoContratSheetState::lignesFinancieres() const {
    const ContratFinancierState& f = financier_;
    QList<Row> rows{
        {T("immo_fin_total_contractuel"), montant(f.totalContractuel)},
        {T("immo_fin_total_paye"), montant(f.totalPaye), Tone::paid},
        {T("immo_fin_du"), montant(f.totalDu), f.totalDu >= 1 ? Tone::late : Tone::neutral},
    };
    if (f.totalEnRetard > 0) rows << Row{T("immo_fin_retard"), montant(f.totalEnRetard), Tone::late};
    rows << Row{T("immo_fin_a_venir"), montant(f.totalAVenir)};
    rows << Row{T("immo_fin_reste"), montant(f.totalContractuel - f.totalPaye)};
    // The sign of the balance picks the row, and the amount is shown without it: -50 000 appears
    // as a debt of 50 000, 50 000 as an advance, and 0 adds no row.
    if (f.soldeLocataire < 0) rows << Row{T("immo_fin_dette"), montant(-f.soldeLocataire), Tone::late};
    if (f.soldeLocataire > 0) rows << Row{T("immo_fin_avance"), montant(f.soldeLocataire), Tone::paid};
    return rows;
}

std::optional<ImmoContratSheetState::Row> ImmoContratSheetState::prochaineEcheance() const {
    if (!financier_.prochaineEcheance) return std::nullopt;
    return Row{T("immo_fin_prochaine"),
               icsDate(*financier_.prochaineEcheance) + QStringLiteral(" · ") + montant(financier_.montantProchaineEcheance)};
}

// Depends on groupes_ and echeances_ being set together: 12 groups with 8 tiles give 4, while 8 or
// fewer give an empty text.
QString ImmoContratSheetState::autresEcheances() const {
    const int others = groupes_ - int(echeances_.size());
    if (others <= 0) return {};
    return CountText::tr(QStringLiteral("immo_autres_echeances"), others);
}

QString ImmoContratSheetState::messageOf(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so the empty case must leave first.
    // The rethrow is what recovers the concrete type: a dorvik::Error has its own shown text, and
    // everything else falls back to the debug helper's message.
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        return ErrorTexts::shown(e);
    } catch (...) {
        return FirestoreIndexDebug::errorMessage(error);
    }
}

QCoro::Task<ImmoContratSheetState::Outcome> ImmoContratSheetState::genererPdf() {
    // Values in the task: the sheet may close while the document is built.
    const ImmobilierContratPdfService pdf(s_);
    const Boutique shop = shop_;
    const ContratLocation contrat = contrat_;
    try {
        auto building = pdf.generatePdf(shop, contrat);
        Outcome out = icsDone();
        // From this wait on only locals are used, never a member: they live in the coroutine's
        // frame, which outlasts the sheet.
        out.pdf = co_await building;
        co_return out;
    } catch (...) {
        co_return icsFailed(std::current_exception(), QStringLiteral("Impression"));
    }
}

// The bytes are taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle once it is suspended. The file name is likewise worked out from the lease
// before the first wait.
QCoro::Task<ImmoContratSheetState::Outcome> ImmoContratSheetState::partagerPdf(QByteArray bytes) {
    const ImmobilierContratPdfService pdf(s_);
    const QString name = ImmobilierContratPdfService::fileName(contrat_);
    try {
        auto sharing = pdf.shareOrPrint(name, std::move(bytes));
        co_await sharing;
        co_return icsDone();
    } catch (...) {
        co_return icsFailed(std::current_exception(), QStringLiteral("Impression"));
    }
}

// The text also goes to the payment service with the period when an invoice is issued, so changing
// its wording reaches further than the sheet.
QString ImmoContratSheetState::periodeLabel(const ProchainePeriodePaiement& periode) {
    if (periode.estCaution()) return QStringLiteral("Caution");
    return icsDate(periode.periodeDebut) + QStringLiteral(" au ") + icsDate(periode.periodeFin);
}

QCoro::Task<ImmoContratSheetState::Outcome> ImmoContratSheetState::emettreFacture(ProchainePeriodePaiement periode) {
    const QString title = QStringLiteral("Facture");
    // The right and the lease's status are tested again at the time of the action. A refusal
    // returns the default Outcome, of kind nothing, which carries no text.
    if (!peutEmettreFacture()) co_return Outcome{};
    // Issuing needs the sale writer. Its absence is reported as a failure with a sentence, before
    // the payment service is called.
    if (!s_.saleWrite) {
        qCWarning(lcImmoContratSheet) << "no sale writer: no invoice for" << contrat_.id;
        co_return icsFailed(std::make_exception_ptr(dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition),
                                                                  QStringLiteral("Facturation indisponible sur cet appareil."))),
                            title);
    }
    const ImmobilierPaiementService payments(s_);
    const Boutique shop = shop_;
    const ContratLocation contrat = contrat_;
    try {
        auto issuing = payments.emettreFacturePourDepot(shop, contrat, periode, periodeLabel(periode));
        Outcome out = icsDone();
        out.facture = co_await issuing;
        co_return out;
    } catch (...) {
        co_return icsFailed(std::current_exception(), title);
    }
}

// A reason made only of spaces counts as empty and gets the default, so the service always
// receives some text.
QString ImmoContratSheetState::motifResiliation(const QString& typed) {
    const QString motif = typed.trimmed();
    return motif.isEmpty() ? motifParDefaut : motif;
}

QCoro::Task<ImmoContratSheetState::Outcome> ImmoContratSheetState::resilier(QString motif) {
    if (!peutResilier()) co_return Outcome{};
    const ImmobilierContratService leases(s_);
    const Boutique shop = shop_;
    const ContratLocation contrat = contrat_;
    try {
        // The typed reason is normalised here, so callers can pass the field's raw content.
        auto ending = leases.resilier(shop, contrat, motifResiliation(motif));
        co_await ending;
        co_return icsDone(QStringLiteral("Contrat résilié"), QStringLiteral("Contrat"));
    } catch (...) {
        co_return icsFailed(std::current_exception(), QStringLiteral("Erreur"));
    }
}

// Names the reference and the amount, so the person can recognise the payment before agreeing to
// its deletion.
QString ImmoContratSheetState::confirmationSuppression(const TransactionImmobiliere& transaction) const {
    return QStringLiteral("Supprimer définitivement ") + transaction.reference + QStringLiteral(" — ") + montant(transaction.montant) +
           QStringLiteral(" ?\n\nCette action est irréversible. La facture liée sera aussi supprimée.");
}

QCoro::Task<ImmoContratSheetState::Outcome> ImmoContratSheetState::rembourserPaiement(TransactionImmobiliere transaction, QString motif) {
    // Tested before the transaction is moved into the service. An unpaid transaction, a missing
    // right and a missing sale writer all end alike here, with kind nothing and no text.
    if (!peutRembourser(transaction) || !s_.saleWrite) co_return Outcome{};
    const ImmobilierPaiementService payments(s_);
    const Boutique shop = shop_;
    try {
        auto reversing = payments.rembourser(shop, std::move(transaction), std::move(motif));
        // The service gives back the refund it recorded; its reference goes into the message so
        // that the person can find it among the payments.
        const TransactionImmobiliere refund = co_await reversing;
        co_return icsDone(QStringLiteral("Paiement annulé par le remboursement ") + refund.reference + QStringLiteral("."),
                          QStringLiteral("Paiement remboursé"));
    } catch (...) {
        co_return icsFailed(std::current_exception(), QStringLiteral("Erreur"));
    }
}

QCoro::Task<ImmoContratSheetState::Outcome> ImmoContratSheetState::supprimerPaiement(TransactionImmobiliere transaction) {
    // The status is tested here as well as in the view's controls, so a paid transaction passed in
    // is not deleted.
    if (!peutSupprimerPaiement(transaction)) co_return Outcome{};
    if (!s_.saleWrite) {
        qCWarning(lcImmoContratSheet) << "no sale writer: payment kept" << transaction.id;
        co_return icsFailed(std::make_exception_ptr(dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition),
                                                                  QStringLiteral("Suppression indisponible sur cet appareil."))),
                            QStringLiteral("Erreur"));
    }
    const ImmobilierPaiementService payments(s_);
    const Boutique shop = shop_;
    try {
        // The transaction is moved away here, so the checks and the log line that read it have to
        // stay above.
        auto removing = payments.supprimer(shop, std::move(transaction));
        co_await removing;
        co_return icsDone(QStringLiteral("Suppression définitive effectuée."), QStringLiteral("Paiement supprimé"));
    } catch (...) {
        co_return icsFailed(std::current_exception(), QStringLiteral("Erreur"));
    }
}
