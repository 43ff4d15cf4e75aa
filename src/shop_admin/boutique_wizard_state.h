#pragma once

#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class BoutiqueAdminService;

// The shop wizard without its widgets: two steps over one form's texts, the kinds of offer, the
// picked logo, and the write through the shop service. A failed write keeps every value.
class BoutiqueWizardState : public QObject {
    Q_OBJECT
public:
    // The form's fields by step; the required ones carry an error when blank.
    static const QStringList& stepFields(int step);
    static const QStringList& requiredFields();

    BoutiqueWizardState(BoutiqueAdminService& admin, std::optional<Boutique> edited, QObject* parent = nullptr);

    bool isUpdate() const { return edited_.has_value(); }
    const std::optional<Boutique>& edited() const { return edited_; }
    int step() const { return step_; }
    bool busy() const { return busy_; }

    // The texts the form opens with (empty in create mode; "caisse" a bool).
    QVariantMap initialValues() const;
    // The drop-down's labels: the 23 types, a stored label outside them first.
    QStringList businessTypes() const;

    const QStringList& typesOffre() const { return types_; }
    // The picker never hands over an empty list: one is ignored.
    void setTypesOffre(const QStringList& types);

    // Picked bytes, or none for a cancelled pick (which leaves no pick).
    void pickLogo(const std::optional<QByteArray>& bytes);
    const std::optional<QByteArray>& pickedLogo() const { return logo_; }

    // A field's error key, empty when the text passes: the required ones, and "delais" digits only.
    static QString fieldError(const QString& name, const QVariant& raw);
    // The label a field carries on the form, to name a field that failed in a message.
    static QString fieldLabelKey(const QString& name);
    // Step 0's name, type and phone, in that order: the first failing field, or none and step 1.
    std::optional<QString> next(const QVariantMap& values);
    void previous();

    struct Outcome {
        bool ok = false;
        QString errorKey;             // a toast's message
        std::optional<QString> field;  // a field that failed its check
    };
    // The kinds of offer, every field of both steps, the values, the write.
    QCoro::Task<Outcome> submit(QVariantMap values);

    static inline const QString offreRequired = QStringLiteral("site_web_offre_produits_required");
    static inline const QString updateFailed = QStringLiteral("shop_update_failed");

signals:
    void changed();

private:
    BoutiqueAdminService& admin_;
    std::optional<Boutique> edited_;
    QStringList types_;
    std::optional<QByteArray> logo_;
    int step_ = 0;
    bool busy_ = false;
};
