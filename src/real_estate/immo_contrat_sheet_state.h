#pragma once

#include "docdb/database.h"
#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_contrat_financier_service.h"
#include "real_estate/immobilier_paiement_service.h"
#include "real_estate/prochaine_periode_paiement.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

// A lease's sheet without its widgets: its terms as they were when it opened, its money, due
// dates and payments following its transactions live, its signed copies (each change written at
// once), and the actions the user's rights open. Texts are fixed French.
class ImmoContratSheetState : public QObject {
    Q_OBJECT
public:
    // How a figure or a tile is coloured; the view maps it to the theme.
    enum class Tone { neutral, paid, late, pending, cancelled };
    struct Row {
        QString label;
        QString value;
        Tone tone = Tone::neutral;
    };
    struct EcheanceTile {
        QString badge;   // the due date's number
        QString date;    // dd/MM/yyyy
        QString periode; // "dd/MM/yy → dd/MM/yy (n mois)", empty without both ends
        QString montant;
        QString statut;
        Tone tone = Tone::pending;
    };
    struct PaiementTile {
        TransactionImmobiliere transaction;
        QString badge;  // its due date's number, "C" for the deposit
        bool annule = false;
        QString reference;
        QString detail;   // the type, then " · Annulé" or " · Payé le dd/MM/yyyy"
        QString periode;  // "dd/MM/yy → dd/MM/yy", empty without both ends
        QString montant;
    };
    // The live block: awaited, failed (its error shown), or its figures.
    enum class Etat { attente, echec, pret };
    struct Outcome {
        enum class Kind { nothing, done, failed } kind = Kind::nothing;
        QString message;
        QString title;
        QByteArray pdf;  // the lease built, for genererPdf
        std::optional<ImmobilierPaiementService::Facture> facture;  // the invoice issued
    };

    inline static const QString motifParDefaut = QStringLiteral("Résiliation manuelle");
    static constexpr int kEcheancesMontrees = 8;

    // The sources outlive the state.
    ImmoContratSheetState(ImmoSources sources, Boutique shop, ContratLocation contrat, QObject* parent = nullptr);
    ~ImmoContratSheetState() override;

    const Boutique& shop() const { return shop_; }
    const ContratLocation& contrat() const { return contrat_; }
    bool actif() const { return contrat_.statut == StatutContrat::actif; }
    QString titre() const { return contrat_.reference; }
    QString sousTitre() const;
    // "Bien", "Affectation", "Locataire", "Statut", "Période", "Durée", "Paiement",
    // "Loyer (mensuel)", then "Charges" and "Caution" when above 0.
    QList<Row> termes() const;

    // ---- The signed copies
    const QStringList& documentsUrls() const { return documentsUrls_; }
    bool montreIndiceDocuments() const { return documentsUrls_.isEmpty(); }
    // The writer the documents section hands each new list to: "documents_urls" written at
    // once, also once the sheet has gone; the sheet's copy follows while it is there.
    std::function<void(QStringList)> documentsWriter();

    // ---- The controls the rights and the lease's status open
    bool peutEmettreFacture() const;
    bool peutEnregistrerPaiement() const;
    bool peutModifier() const;
    bool peutResilier() const;
    bool peutSupprimerPaiement() const;
    // A paid payment is settled: it offers its reversal by a refund, never its deletion.
    bool peutSupprimerPaiement(const TransactionImmobiliere& t) const;
    bool peutRembourser(const TransactionImmobiliere& t) const;

    // ---- The money, from the lease's live transactions
    // Listens until stop() or the state goes; each snapshot recomputes everything.
    void start();
    void stop();
    Etat etat() const { return etat_; }
    const QString& erreur() const { return erreur_; }
    // Its error came for want of an index: the view offers the index dialog.
    bool erreurIndex() const { return erreurIndex_; }
    std::exception_ptr erreurBrute() const { return erreurBrute_; }
    const ContratFinancierState& financier() const { return financier_; }
    // Paid over billed, 0 below a billed 1, within 0..1.
    double progression() const;
    bool enRetard() const { return financier_.totalEnRetard >= 1; }
    QString compteEcheances() const;
    // "Total contractuel", "Total payé", "Dû à ce jour", "En retard" (above 0), "À venir",
    // "Reste sur contrat", then "Dette locataire" or "Avance locataire" for a balance.
    QList<Row> lignesFinancieres() const;
    // "Prochaine échéance": its date, " · " and its amount; none without one.
    std::optional<Row> prochaineEcheance() const;
    const QList<PaiementTile>& paiements() const { return paiements_; }
    // The first eight groups.
    const QList<EcheanceTile>& echeances() const { return echeances_; }
    // "+ N autres échéances" past eight, else empty.
    QString autresEcheances() const;

    // For the view's snapshots and tests: the block as those transactions give it.
    void appliquer(const std::vector<TransactionImmobiliere>& transactions);

    // ---- The actions; each ends with what the view shows (the sheet may be gone by then).
    // The lease's PDF for the shop, signed today.
    QCoro::Task<Outcome> genererPdf();
    QCoro::Task<Outcome> partagerPdf(QByteArray bytes);
    // "Caution" for the deposit, else "dd/MM/yyyy au dd/MM/yyyy".
    static QString periodeLabel(const ProchainePeriodePaiement& periode);
    // The period's pending due date with its unpaid invoice, through the payment service.
    QCoro::Task<Outcome> emettreFacture(ProchainePeriodePaiement periode);
    // The typed reason without its surrounding spaces, "Résiliation manuelle" when empty.
    static QString motifResiliation(const QString& typed);
    QCoro::Task<Outcome> resilier(QString motif);
    QString confirmationSuppression(const TransactionImmobiliere& transaction) const;
    QCoro::Task<Outcome> supprimerPaiement(TransactionImmobiliere transaction);
    QCoro::Task<Outcome> rembourserPaiement(TransactionImmobiliere transaction, QString motif);

    // The failure's text as the person reads it.
    static QString messageOf(const std::exception_ptr& error);

signals:
    void financesChanged();
    void documentsChanged();

private:
    QString montant(qint64 amount) const;
    void echec(const std::exception_ptr& error);

    ImmoSources s_;
    Boutique shop_;
    ContratLocation contrat_;
    QStringList documentsUrls_;
    docdb::ListenerRegistration listener_;
    Etat etat_ = Etat::attente;
    QString erreur_;
    bool erreurIndex_ = false;
    std::exception_ptr erreurBrute_;
    ContratFinancierState financier_;
    QList<PaiementTile> paiements_;
    QList<EcheanceTile> echeances_;
    int groupes_ = 0;
};
