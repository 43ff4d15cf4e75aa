#pragma once

#include "hr/contrat_employer_service.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The amendment form without its widgets: the employee chosen (whose file fills the terms), the
// effective date, the type and the working time, the job title, the base salary as money of the
// shop's currency, the duration for the types that have one and the end it gives, the reason
// and whether the employee's file takes the terms. One save at a time.
class AvenantFormState : public QObject {
    Q_OBJECT
public:
    static const QStringList& types();
    static const QStringList& tempsTravailChoices();
    // The employee's type as the form offers it: one of the four as written, else by its lower
    // case ("interim" → "CTT", "apprentissage" → "Stage"), else "CDI".
    static QString normalizeTypeContrat(const std::optional<QString>& type);
    // One of the six as written, else "Temps partiel" for "partiel" in any case, else "Temps plein".
    static QString normalizeTempsTravail(const std::optional<QString>& temps);

    struct Outcome {
        enum class Kind { ignored, invalid, failed, saved } kind = Kind::ignored;
        QString message;  // translated
        QString title;
        QString contratId;  // saved: the amendment's
    };

    AvenantFormState(HrSources sources, Boutique shop, QObject* parent = nullptr);
    ~AvenantFormState() override;

    const Boutique& shop() const { return shop_; }
    const QString& entrepriseId() const { return entrepriseId_; }

    const std::optional<Employer>& employee() const { return employee_; }
    void chooseEmployee(const Employer& employee);

    const QDateTime& dateEffet() const { return dateEffet_; }
    // A picked day: its local midnight.
    void setDate(const QDate& day);
    const QString& type() const { return type_; }
    void setType(const QString& type);
    const QString& tempsTravail() const { return temps_; }
    void setTempsTravail(const QString& temps);
    const QString& poste() const { return poste_; }
    void setPoste(const QString& text);
    // The money text, in the shop's currency.
    const QString& salaryText() const { return salary_; }
    void setSalaryText(const QString& text);
    const QString& dureeText() const { return dureeText_; }
    void setDureeText(const QString& text);
    const std::optional<qint64>& duree() const { return duree_; }
    const QString& motif() const { return motif_; }
    void setMotif(const QString& text);
    bool apply() const { return apply_; }
    void setApply(bool on);

    // The duration and the end are asked for every type but "CDI".
    bool showsDuration() const;
    std::optional<QDateTime> endDate() const;

    bool saving() const { return saving_; }
    QCoro::Task<Outcome> save();
    // What a save writes; the employee chosen. Throws for a salary text that is not money.
    docdb::Map collect() const;

signals:
    void changed();
    void savingChanged(bool saving);

private:
    HrSources sources_;
    Boutique shop_;
    QString entrepriseId_;
    ContratEmployerService service_;
    std::optional<Employer> employee_;
    QDateTime dateEffet_;
    QString type_;
    QString temps_;
    QString poste_;
    QString salary_;
    QString dureeText_;
    std::optional<qint64> duree_;
    QString motif_;
    bool apply_ = true;
    bool saving_ = false;
};
