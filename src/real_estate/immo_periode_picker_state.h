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

#include <optional>
#include <vector>

// The period picker without its widgets: a lease's open billable periods, read once, and a free
// period between two dates whose amount follows from the lease's monthly rent and charges. It
// stores nothing; the sheet answers the period chosen.
class ImmoPeriodePickerState : public QObject {
    Q_OBJECT
public:
    enum class Mode { liste, libre };

    ImmoPeriodePickerState(ImmoSources sources, Boutique shop, ContratLocation contrat, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const ContratLocation& contrat() const { return contrat_; }

    // Reads the periods; a failure leaves the list empty and its text as the error.
    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    const std::vector<ProchainePeriodePaiement>& periodes() const { return periodes_; }
    // Empty when there is none.
    const QString& error() const { return error_; }

    Mode mode() const { return mode_; }
    // Keeps the error shown.
    void setMode(Mode mode);

    std::optional<QDate> debut() const { return debut_; }
    std::optional<QDate> fin() const { return fin_; }
    // An end then before the new start moves a month after it, less a day.
    void setDebut(const QDate& date);
    // Taken as it is, also before the start (no preview then).
    void setFin(const QDate& date);
    // The dates a picker offers: from 1 January of the year before the lease's start to
    // 1 January of the second year after its end.
    QDate earliest() const;
    QDate latest() const;
    // Where a date picker opens: the field's date, today when it has none.
    QDate ouverture(bool debut) const;

    // The free period of the two dates; none while a date is missing or the end is before the start.
    std::optional<ProchainePeriodePaiement> apercu() const;
    bool canConfirm() const { return apercu().has_value(); }
    // The free period to answer; none, with the refusal as the error, when the dates do not make one.
    std::optional<ProchainePeriodePaiement> confirmerLibre();

    // The same day a month later less a day (a day past the shorter month rolls over first).
    static QDate finParDefaut(const QDate& debut);
    // "Caution", else "Échéance n°N · " (from 1) and the dates joined by " → ".
    static QString label(const ProchainePeriodePaiement& p);
    static QString secondLine(const ProchainePeriodePaiement& p);
    QString montantText(qint64 montant) const;
    // "N mois · amount" and "Loyer X + charges Y" of the preview; empty without one.
    QString apercuTitre() const;
    QString apercuDetail() const;

    // The text a person is shown for a failed step: the module's sentence, else the error's own.
    static QString failureText(const std::exception& e);

    static QString titrePaiement() { return T("immo_period_to_collect"); }
    static QString sousTitrePaiement() { return T("immo_choose_payment_period"); }

signals:
    void changed();

private:
    ImmoSources sources_;
    Boutique shop_;
    ContratLocation contrat_;
    std::vector<ProchainePeriodePaiement> periodes_;
    bool loading_ = true;
    Mode mode_ = Mode::liste;
    std::optional<QDate> debut_, fin_;
    QString error_;
};
