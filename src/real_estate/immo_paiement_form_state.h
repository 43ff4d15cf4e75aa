#pragma once

#include "foundation/app_translations.h"
#include "real_estate/contrat_location.h"
#include "real_estate/prochaine_periode_paiement.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ImmobilierRecuOptions;

// The payment form without its widgets: the shop's active leases (read once), the selected
// lease and the period to collect (its first open one, or one the picker gave), the date, mode
// and remarks, and the save through the payment service. The amount is never typed: it is the
// one the lease fixes for the period.
class ImmoPaiementFormState : public QObject {
    Q_OBJECT
public:
    ImmoPaiementFormState(ImmoSources sources, Boutique shop, std::optional<ContratLocation> contratInitial,
                          QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }

    // Reads the active leases, then the selected lease's period. A failed read keeps its text
    // (contratsError) and load may run again.
    QCoro::Task<void> load();
    bool contratsLoading() const { return contratsLoading_; }
    const QString& contratsError() const { return contratsError_; }
    // Loaded, and the shop has no active lease: nothing can be recorded.
    bool sansContratActif() const { return !contratsLoading_ && contratsError_.isEmpty() && actifs_ == 0; }

    // The drop-down's entries: the active leases in the query's order, after the lease given
    // when it is not among them (a due date of an ended lease).
    const std::vector<ContratLocation>& contrats() const { return contrats_; }
    // Its reference, property and tenant, " — " between them.
    static QString contratLabel(const ContratLocation& c);
    const std::optional<ContratLocation>& contrat() const { return contrat_; }
    // An empty id clears the lease and its period; another loads the new lease's period,
    // replacing whichever was chosen.
    QCoro::Task<void> selectContrat(QString id);

    // The selected lease's first open period, again (after a failed read).
    QCoro::Task<void> reloadPeriode();
    bool periodeLoading() const { return periodeLoading_; }
    const QString& periodeError() const { return periodeError_; }
    const std::optional<ProchainePeriodePaiement>& periode() const { return periode_; }
    // From the picker, for the selected lease.
    void setPeriode(const ProchainePeriodePaiement& periode);

    // The information rows of the period: label and value.
    struct Ligne {
        QString label;
        QString valeur;
    };
    std::vector<Ligne> lignesPeriode() const;
    QString montantText() const;
    // "Caution", else the start and end joined by " au ".
    QString periodeLabel() const;

    QDate datePaiement() const { return datePaiement_; }
    void setDatePaiement(const QDate& date);
    const QString& mode() const { return mode_; }
    void setMode(const QString& mode);
    const QString& remarques() const { return remarques_; }
    void setRemarques(const QString& text);
    static QStringList modes();

    bool saving() const { return saving_; }
    // Saving, or nothing to collect yet.
    bool footerBusy() const { return saving_ || !periode_; }
    // The field shown as missing ("contrat_id"), empty when none.
    const QString& contratFieldError() const { return contratFieldError_; }

    struct Outcome {
        enum class Kind { saved, invalid, failed, ignored } kind = Kind::ignored;
        QString title;
        QString message;
    };
    // Records the payment and offers its invoice over vue; the outcome's texts are the toast's.
    QCoro::Task<Outcome> save(ImmobilierRecuOptions& vue);

    static QString titre() { return T("immo_record_payment"); }
    static QString sousTitre() { return T("immo_payment_form_subtitle"); }

signals:
    void changed();

private:
    QCoro::Task<void> loadPeriode();

    ImmoSources sources_;
    Boutique shop_;
    std::optional<ContratLocation> initial_;
    std::vector<ContratLocation> contrats_;
    int actifs_ = 0;
    std::optional<ContratLocation> contrat_;
    std::optional<ProchainePeriodePaiement> periode_;
    bool contratsLoading_ = true;
    bool periodeLoading_ = false;
    bool saving_ = false;
    QString contratsError_, periodeError_, contratFieldError_;
    // Bumped at each lease change: a period read for an earlier lease is dropped.
    int periodeGeneration_ = 0;
    QDate datePaiement_;
    QString mode_;
    QString remarques_;
};
