#pragma once

#include "docdb/database.h"
#include "checkout/checkout_args.h"
#include "checkout/mobile_money_payments.h"
#include "orders/customer.h"
#include "orders/panier.h"
#include "sale/paiement_calculator.h"
#include "sale/payment_lines.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The checkout page without widgets: the page's arguments, the shop as re-read at load, the
// cart, the discount, the customer, the switches, the payment lines and the totals recomputed
// after every change. Loading is asynchronous: every handler accepts an empty cart, and each
// one that awaits checks afterwards that the page still exists.
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}

class PaiementPageState : public QObject {
    Q_OBJECT
public:
    // The questions the page asks while a payment line is added; the screen answers them.
    class Prompts {
    public:
        virtual ~Prompts() = default;
        // The optional cheque number: the trimmed text, or empty to go on without one.
        virtual QCoro::Task<QString> promptOptionalChequeNumber() = 0;
    };

    // A mobile-money payment whose wait ended without an answer: the customer may have paid,
    // so it is kept and asked about again.
    struct PendingMobileMoney {
        QString reference;
        QString methode;  // the method's name, the payment line's "methode"
        QString methodCode;
        QString payerNumber;
        QString credentialsSource;
        qint64 montant = 0;
    };

    // clock: the one the sale is dated by; store: the local store the cart lives in; db: where the
    // shop is read; guard: the till's, which says whether the device is offline (a mobile-money
    // payment needs the provider); session: whose copies of the user and shop follow their
    // documents once the page loaded (none: nothing followed).
    // mobileMoney: the provider's payments the wiring built; none where the device has none, and
    // a mobile-money method then says it is not set up.
    PaiementPageState(platform::Clock& clock, platform::KeyValueStore& store, docdb::Database db, WriteGuardService& guard,
                      const SessionUserSource* session, CheckoutArgs args, std::shared_ptr<Prompts> prompts,
                      std::shared_ptr<MobileMoneyPayments> mobileMoney = nullptr, QObject* parent = nullptr);
    ~PaiementPageState() override;

    // Reads the shop, the cart, the discount, the customer and the payments, then recomputes.
    QCoro::Task<void> loadData();

    const CheckoutArgs& args() const { return args_; }
    bool loaded() const { return loaded_; }
    // The translation key of what stopped the load (the shop or the cart could not be read);
    // the page shows it instead of an empty cart and refuses to save.
    const std::optional<QString>& loadError() const { return loadError_; }
    const Boutique& currentBoutique() const { return currentBoutique_; }
    const QString& devise() const { return currentBoutique_.devise; }

    const QList<Panier>& panier() const { return panier_; }
    const docdb::Array& lignes() const { return lignes_; }
    const docdb::Array& paiements() const { return lines_.paiements(); }
    const PaiementCalculator& calculator() const { return calculator_; }
    double tauxTva() const { return tauxTva_; }
    bool appliquerTva() const { return appliquerTva_; }
    qint64 reduction() const { return reduction_; }
    const QString& reductionSource() const { return reductionSource_; }
    const std::optional<QString>& couponId() const { return couponId_; }
    const std::optional<QString>& couponCode() const { return couponCode_; }
    qint64 montantTotal() const { return montantTotal_; }
    qint64 montantHt() const { return montantHt_; }
    qint64 montantTva() const { return montantTva_; }
    qint64 montantTtc() const { return montantTtc_; }
    const std::optional<Customer>& client() const { return client_; }
    bool sms() const { return sms_; }
    bool affecterStock() const { return affecterStock_; }
    const std::optional<QDateTime>& dateCommande() const { return dateCommande_; }
    const std::optional<QString>& paysProvenance() const { return paysProvenance_; }
    const std::optional<QString>& referenceSuivi() const { return referenceSuivi_; }
    const std::optional<QDateTime>& dateRecuperationPrevue() const { return dateRecuperationPrevue_; }
    const QString& amountText() const { return amountText_; }
    const QString& clientNameText() const { return clientNameText_; }
    const QString& voucherPercentText() const { return voucherPercentText_; }
    bool isSaving() const { return isSaving_; }

    // The edited order's customer, then the resumed draft's, which wins.
    void setClient();
    // The cashier's choice. Replacing or removing the customer drops a voucher discount and a
    // pending allocation: both belong to the customer they were taken from.
    void chooseClient(std::optional<Customer> client);
    // The recipient sheet's save: the three fields written on the customer's document, then the
    // customer read back and chosen. False when the read failed; a customer gone stays as it is.
    QCoro::Task<bool> updateRecipient(docdb::Database db, Customer customer, QString nomDestinataire,
                                      QString telephoneDestinataire, QString adresse);
    // Rebuilds the lines and the totals; reset first empties the lines and the calculator.
    void loadMontant(bool reset = false);

    // A new discount replaces the one in force; 0 or an empty source is no discount.
    void setReduction(qint64 montant, const QString& source);
    void setCoupon(std::optional<QString> id, std::optional<QString> code);
    // Switching VAT drops every payment line: the amount to pay has changed.
    void setAppliquerTva(bool on);
    void setSms(bool on);
    void setDateCommande(std::optional<QDateTime> date);
    void setPaysProvenance(std::optional<QString> pays);
    void setReferenceSuivi(std::optional<QString> reference);
    void setDateRecuperationPrevue(std::optional<QDateTime> date);
    void setAmountText(const QString& text);
    void setVoucherPercentText(const QString& text);
    void setSaving(bool on);

    // ---- Discount, coupon and voucher (paiement_page_discounts.cpp) ----
    // A keypad discount; refused (with its notice) when it reaches the amount due.
    bool applyManualDiscount(qint64 montant);
    void applyCoupon(const QString& id, const QString& code, qint64 discount);
    void clearCoupon();
    // What a coupon is worked out on: the lines at their prices, without any discount.
    qint64 couponSubtotal() const;
    qint64 voucherBalance() const;
    // The balance as keypad text in major units, the voucher sheet's amount field.
    QString voucherAmountPrefill() const;
    // Uses the voucher as the discount. Nothing is debited here: the sale save debits it.
    bool useVoucher(const QString& amountText);
    // The typed percentage, 0 when it does not read as a finite number.
    static double voucherPercent(const QString& percentText);
    qint64 voucherAllocationFor(double percent) const;
    // Keeps the allocation for the sale save, which credits it; refused outside 1-100 %.
    bool allocateVoucher(const QString& percentText);
    qint64 pendingVoucherAllocation() const { return pendingAllocation_; }
    // What the sale save moves on voucher balances (customer id, signed amount): the voucher
    // discount in force taken, the pending allocation credited and, for an order edited in
    // place, what that order took given back; one net move per customer.
    QList<QPair<QString, qint64>> voucherMoves(bool editInPlace) const;

    // ---- Payment lines ----
    docdb::Array methodesPaiement() const;
    // The provider badge on the method sheet.
    bool showsMobileMoneyBadge() const;
    // The amount field read as money when the method sheet may open; otherwise the refusal is
    // shown (title "invalid_amount") and none is answered.
    std::optional<qint64> amountForMethodSheet();
    // A tile of the sheet: a provider method runs the mobile-money step, a cheque asks its
    // number, any other method adds its line at once. The sheet closes when it is done.
    QCoro::Task<void> choosePaymentMethod(docdb::Map method, qint64 montant);
    // Removes a line and gives its amount back to the rest to pay.
    bool removePaiement(qsizetype index);

    const std::vector<PendingMobileMoney>& pendingMobileMoney() const { return pending_; }
    // Asks again about every pending payment: a success becomes its line, a failure is dropped;
    // answers how many are still pending.
    QCoro::Task<int> recheckPendingMobileMoney();

    // The clock the sale is dated by.
    platform::Clock& clock() const { return clock_; }
    // The local store the cart is read from and emptied in.
    platform::KeyValueStore& store() const { return store_; }

signals:
    void changed();
    void notice(bool error, QString message, QString title);
    void busy(bool on);  // the blocking wait dialog
    void closeMethodSheet();

private:
    QCoro::Task<void> handleMobileMoney(docdb::Map method, qint64 montant);
    void addLine(const QString& methode, qint64 montant, const std::optional<QString>& noCheque = {});
    void showRest();
    QDateTime now() const;

    platform::Clock& clock_;
    platform::KeyValueStore& store_;
    docdb::Database db_;
    WriteGuardService& guard_;
    const SessionUserSource* session_;
    CheckoutArgs args_;
    std::shared_ptr<Prompts> prompts_;
    std::shared_ptr<MobileMoneyPayments> mobileMoney_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool loaded_ = false;
    std::optional<QString> loadError_;
    Boutique currentBoutique_;
    QList<Panier> panier_;
    docdb::Array lignes_;
    PaymentLines lines_;
    PaiementCalculator calculator_;
    double tauxTva_ = 0;
    bool appliquerTva_ = false;
    qint64 reduction_ = 0;
    QString reductionSource_;
    std::optional<QString> couponId_, couponCode_;
    qint64 montantTotal_ = 0, montantHt_ = 0, montantTva_ = 0, montantTtc_ = 0;
    std::optional<Customer> client_;
    bool sms_ = false;
    bool affecterStock_ = true;
    std::optional<QDateTime> dateCommande_;
    std::optional<QString> paysProvenance_, referenceSuivi_;
    std::optional<QDateTime> dateRecuperationPrevue_;
    QString amountText_, clientNameText_, voucherPercentText_;
    bool isSaving_ = false;
    std::vector<PendingMobileMoney> pending_;
    qint64 pendingAllocation_ = 0;
};
