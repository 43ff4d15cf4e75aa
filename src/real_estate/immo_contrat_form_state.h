#pragma once

#include "foundation/app_translations.h"
#include "real_estate/acteur_immobilier.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/contrat_location.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

// The lease form without its widgets: the shop's properties (buildings aside), tenants and
// owners read once, the choices and terms, the end date and the schedule's preview, the checks
// and the save through the lease service, the print of a new lease and, while editing, its
// documents written as soon as they change. Rent and charges come from the property.
class ImmoContratFormState : public QObject {
    Q_OBJECT
public:
    // The tenant list's last entry: a tenant made on the spot, never stored.
    static inline const QString nouveauLocataire = QStringLiteral("__nouveau_locataire__");
    static inline const QList<int> periodicites{1, 2, 3, 4, 6, 12};

    // The fields, by the names their errors are kept under.
    static inline const QString fieldBien = QStringLiteral("bien_id");
    static inline const QString fieldLocataire = QStringLiteral("locataire_id");
    static inline const QString fieldDuree = QStringLiteral("duree");

    // The keys of the form's own refusals.
    static inline const QString dureeTropCourte = trKey("immo_lease_duration_too_short");
    static inline const QString loyerManquantTitre = trKey("immo_rent_missing");
    static inline const QString locataireRequisTitre = trKey("immo_tenant_required");
    static inline const QString locataireRequis = trKey("immo_tenant_required_hint");

    struct Outcome {
        enum class Kind { invalid, refused, created, updated };
        Kind kind = Kind::invalid;
        QString title;
        QString message;
        std::optional<ContratLocation> contrat;  // the lease created, read back
    };

    ImmoContratFormState(ImmoSources sources, Boutique shop, std::optional<ContratLocation> contrat,
                         std::optional<BienImmobilier> bienPreselection, QObject* parent = nullptr);
    ~ImmoContratFormState() override;

    const Boutique& shop() const { return shop_; }
    const std::optional<ContratLocation>& contrat() const { return contrat_; }
    // An existing lease: its property and its tenant stay as they are.
    bool editing() const { return contrat_ && !contrat_->id.isEmpty(); }
    QString title() const;

    // ---- Loading: once, no live query. A failure keeps its text for the retry.
    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    const QString& loadError() const { return loadError_; }
    const std::vector<BienImmobilier>& biens() const { return biens_; }
    const std::vector<ActeurImmobilier>& locataires() const { return locataires_; }
    const std::vector<ActeurImmobilier>& proprietaires() const { return proprietaires_; }
    bool showsProprietaire() const { return !proprietaires_.empty(); }

    // ---- Choices and terms
    const QString& bienId() const { return bienId_; }
    const QString& locataireId() const { return locataireId_; }
    const QString& proprietaireId() const { return proprietaireId_; }
    void chooseBien(const QString& id);
    // "Nouveau client" is not a choice: the page opens the actor form and hands its answer to
    // addLocataire.
    void chooseLocataire(const QString& id);
    void chooseProprietaire(const QString& id);
    void addLocataire(const ActeurImmobilier& acteur);
    const QString& dureeText() const { return dureeText_; }
    // A whole number above 0 becomes the duration; another text leaves it as it was.
    void setDureeText(const QString& text);
    qint64 duree() const { return duree_; }
    const QDateTime& dateDebut() const { return dateDebut_; }
    void setDateDebut(const QDate& date);
    qint64 periodicite() const { return periodicite_; }
    void setPeriodicite(qint64 months);
    qint64 caution() const { return caution_; }
    void setCaution(qint64 stored) { caution_ = stored; }
    const QStringList& documents() const { return documents_; }
    // The edited lease's new list, written into it at once.
    void setDocuments(const QStringList& urls);

    // ---- What the form shows
    const BienImmobilier* selectedBien() const;
    const ActeurImmobilier* selectedLocataire() const;
    QDateTime dateFin() const;
    QString dateFinText() const;
    QString money(qint64 amount) const;
    // The property's rent is not set: the lease cannot be made.
    bool loyerManquant() const;
    // "Mensuel (1 mois)", "Annuel (12 mois)", else "Tous les N mois".
    static QString periodiciteLabel(qint64 months);
    // Periods of at most frequency months until the duration is covered: duration ÷ frequency
    // rounded up.
    static qint64 nombreEcheances(qint64 duree, qint64 periodicite);
    // The preview's lines (duration and frequency, due dates and their amount, the total);
    // none without a property.
    QStringList previewLines() const;

    // ---- Validation and save
    bool validate();
    QString errorOf(const QString& field) const { return errors_.value(field); }
    QCoro::Task<Outcome> save();
    // The new lease as a PDF through the print path; empty when done, else the error's text.
    QCoro::Task<QString> print(ContratLocation contrat);

    // A failure's text as it is shown: our refusals' sentences, others as they came.
    static QString errorText(const std::exception& e);

signals:
    void loadingChanged();
    void changed();
    void locatairesChanged();
    void errorsChanged();

private:
    const ActeurImmobilier* proprietaireChoisi() const;

    ImmoSources sources_;
    Boutique shop_;
    std::optional<ContratLocation> contrat_;
    bool loading_ = true;
    QString loadError_;
    std::vector<BienImmobilier> biens_;
    std::vector<ActeurImmobilier> locataires_;
    std::vector<ActeurImmobilier> proprietaires_;
    QString bienId_;
    QString locataireId_;
    QString proprietaireId_;
    QString dureeText_;
    qint64 duree_ = 12;
    QDateTime dateDebut_;
    qint64 periodicite_ = 1;
    qint64 caution_ = 0;
    QStringList documents_;
    QHash<QString, QString> errors_;
};
