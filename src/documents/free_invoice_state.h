#pragma once

#include "docdb/value.h"
#include "documents/free_invoice_args.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class WriteGuardService;
namespace platform {
class Clock;
}

// One line of the editor, as shown and saved.
struct FreeInvoiceLine {
    QString id;  // the product's id, a fresh UUID for a free line, the stored line's id
    QString nom;
    qint64 prixVente = 0;
    qint64 prixAchat = 0;
    qint64 quantite = 1;
    double tva = 0.0;  // percent
    QString commentaire;
    QString image;

    qint64 montant() const { return prixVente * quantite; }
};

// What a line action tells the cashier: a toast, success or error.
struct FreeInvoiceNotice {
    bool ok = false;
    QString title;
    QString message;
};

// The free-invoice editor's state, without widgets: the lines, the customer, the order date,
// at most one payment, the cargo fields and the totals. The save is FreeInvoiceSave's.
class FreeInvoiceState : public QObject {
    Q_OBJECT
public:
    // The order's date starts at the clock's now; the reads go through guard. Both outlive the state.
    FreeInvoiceState(FreeInvoiceArgs args, docdb::Database db, platform::Clock& clock, WriteGuardService& guard,
                     QObject* parent = nullptr);

    // Reads what the shop's embedded copy cannot tell: its own SMS account (the copy holds no
    // token) and the enterprise's origin-country setting. Never throws.
    QCoro::Task<void> load();

    const FreeInvoiceArgs& args() const { return args_; }
    QDateTime now() const;
    const Boutique& boutique() const { return args_.boutique; }
    bool editing() const { return args_.commande.has_value(); }
    bool proFormat() const { return args_.proFormat; }
    bool isCargo() const;
    QString devise() const { return args_.boutique.devise; }

    QString pageTitle() const;
    std::optional<QString> pageSubtitle() const;
    // "Total TTC" and the like: the currency code, a space, the amount in major units.
    QString money(qint64 stored) const;
    static QString rateText(double rate);  // 20 → "20.0", 5.5 → "5.5"

    // ---- Lines
    const QList<FreeInvoiceLine>& lignes() const { return lignes_; }
    // The product map's "stock" as read, none when it has none.
    static std::optional<qint64> stockOf(const docdb::Map& product);
    // A rate that is not a number (the catalogue's yes/no flag, nothing) counts 0.
    static double rateOf(const docdb::Value& tva);
    FreeInvoiceNotice addProduct(const docdb::Map& product, qint64 quantite);
    FreeInvoiceNotice addManualLine(const QString& nom, qint64 prix, qint64 quantite, double tva, const QString& commentaire);
    FreeInvoiceNotice editLine(int index, qint64 prix, qint64 quantite);
    void removeLine(int index);
    qint64 calculateTotal() const;
    qint64 calculateTotalWithTVA() const;

    // The sheets' quantity fields: an error text, or empty when the text is a whole number of
    // at least 1.
    static QString validateQuantite(const QString& text);
    static const QList<double>& rateChoices();

    // ---- Customer
    const std::optional<Customer>& client() const { return client_; }
    QString clientText() const { return clientText_; }
    // The picker's choice, or none when cleared.
    void setClient(const std::optional<Customer>& customer, const QString& text = {});
    bool smsSwitchShown() const;
    bool smsSwitchEnabled() const;  // a customer with an SMS phone is chosen
    bool sendSms() const { return sendSms_; }
    void setSendSms(bool on);
    bool smsConfigured() const { return smsConfigured_; }

    // ---- Reference and cargo fields
    bool showsReference() const { return !editing(); }
    bool showsOriginCountry() const;
    bool showsTrackingReference() const { return isCargo(); }
    std::optional<QString> reference() const { return reference_; }
    void setReference(const QString& text);
    std::optional<QString> paysProvenance() const { return paysProvenance_; }
    void setPaysProvenance(const std::optional<QString>& pays);
    std::optional<QString> referenceSuivi() const { return referenceSuivi_; }
    void setReferenceSuivi(const QString& text);
    static const QStringList& paysOptions();
    QStringList paysItems() const;

    // ---- Date and payment
    QDateTime dateCommande() const { return dateCommande_; }
    void setDateCommande(const QDateTime& date);
    bool isPaid() const { return isPaid_; }
    void setPaid(bool on);
    QString paidSubtitleKey() const;
    std::optional<QString> paymentMethod() const { return paymentMethod_; }
    void setPaymentMethod(const QString& method);
    bool isCheque() const;
    QString chequeNumber() const { return chequeNumber_; }
    void setChequeNumber(const QString& text);
    qint64 montantPaye() const { return montantPaye_; }
    QString montantPayeText() const { return montantPayeText_; }
    // Without cents every character that is not a digit is dropped ("12 500", "12.500" read
    // 12500); with cents the text is a money amount in major units ("12,50" reads 1250).
    void setMontantPayeText(const QString& text);
    QStringList paymentMethodOptions(const std::optional<QString>& includeSelected = std::nullopt) const;
    std::optional<QString> resolvePaymentMethodValue(const QString& text) const;

    // Empties the editor for the next invoice.
    void clear();

    // Test and load hooks: what load() reads.
    void setSmsConfigured(bool on) { smsConfigured_ = on; emit changed(); }
    void setOriginCountrySetting(bool on) { originCountrySetting_ = on; emit changed(); }

signals:
    void changed();

private:
    void loadExistingData();
    bool clientHasSmsPhone() const;

    FreeInvoiceArgs args_;
    docdb::Database db_;
    platform::Clock& clock_;
    WriteGuardService& guard_;
    QList<FreeInvoiceLine> lignes_;
    std::optional<Customer> client_;
    QString clientText_;
    QDateTime dateCommande_;
    bool isPaid_ = false;
    std::optional<QString> paymentMethod_;
    QString chequeNumber_;
    qint64 montantPaye_ = 0;
    QString montantPayeText_;
    std::optional<QString> reference_;
    std::optional<QString> paysProvenance_;
    std::optional<QString> referenceSuivi_;
    bool sendSms_ = false;
    bool smsConfigured_ = false;
    bool originCountrySetting_ = false;
};
