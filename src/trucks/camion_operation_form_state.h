#pragma once

#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_operation.h"
#include "trucks/camion_operation_type.h"
#include "trucks/camion_service.h"
#include "trucks/truck_sources.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The form recording one income or expense of a truck, without widgets: the kind's categories
// with the shop's own (read once), the one chosen (the kind's first to begin with), the text of a
// new category under "autre" (kept while another chip is chosen), the amount as typed in the
// shop's currency, the day and the note. Saving refuses a blank "autre" or amount under its
// field, an amount under 1 in a toast, then records the category typed (adding it to the shop's
// own unless it is a built-in one) and the operation; a second save after the first does nothing.
class CamionOperationFormState : public QObject {
    Q_OBJECT
public:
    CamionOperationFormState(TruckSources sources, Boutique shop, Camion camion, CamionOperationType type, QObject* parent = nullptr);

    // Reads the shop's own categories of the kind.
    void start();

    CamionOperationType type() const { return type_; }
    bool isDepense() const { return type_ == CamionOperationType::depense; }
    const Camion& camion() const { return camion_; }
    QString headerKey() const;
    QString currency() const { return shop_.devise; }

    // ---- Categories
    bool loadingCategories() const { return loading_; }
    QStringList categories() const;
    QString label(const QString& categorie) const { return CamionOperation::labelForCategory(categorie, type_); }
    const QString& categorie() const { return categorie_; }
    void selectCategorie(const QString& categorie);
    bool isAutre() const;
    const QString& autreText() const { return autre_; }
    void setAutreText(const QString& text);

    // ---- Amount, date, note
    const QString& montantText() const { return montant_; }
    void setMontantText(const QString& text);
    // The typed amount in the currency's stored unit (cents for a cents currency); none when blank
    // or unreadable.
    std::optional<qint64> montant() const;
    const QDateTime& date() const { return date_; }
    // The range the date picker offers: 1 January 2020 to tomorrow.
    static QDate firstDate();
    QDate lastDate() const;
    // A chosen day, without its time of day.
    void pickDate(const QDate& day);
    const QString& note() const { return note_; }
    void setNote(const QString& text) { note_ = text; }

    // The translated error under a field ("categorie_autre", "montant"), empty when none.
    QString error(const QString& field) const;

    void save();
    bool saved() const { return saved_; }

signals:
    void changed();
    void busyChanged(bool busy);
    // The form closes, then the caller is answered the operation.
    void recorded(const CamionOperation& operation);
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    QCoro::Task<void> loadCustomCategories();

    CamionService service_;
    const platform::Clock& clock_;
    Boutique shop_;
    Camion camion_;
    CamionOperationType type_;
    QStringList custom_;
    bool loading_ = true;
    QString categorie_;
    QString autre_;
    QString montant_;
    QDateTime date_;
    QString note_;
    QString autreError_;
    QString montantError_;
    bool saving_ = false;
    bool saved_ = false;
};
