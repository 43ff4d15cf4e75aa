#pragma once

#include "checkout/checkout_args.h"
#include "checkout/checkout_page_context.h"
#include "checkout/checkout_save.h"
#include "orders/customer.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CartLinesModel;
class CheckoutPrompts;
class Navigator;
class PaiementPageState;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;
class SwitchButton;
class UserSearchField;
class WindowCheckoutQuestions;
class ToastCenter;

// The checkout page over its state: the wide layout (the payment pane and the order summary
// side by side) on a tablet-sized window, the narrow one (one pane and a floating save
// button) otherwise, moving between them on resize. The page draws; the state decides.
class PaiementPage : public QWidget {
    Q_OBJECT
public:
    // onSaved receives the saved sale's result before the page leaves the stack.
    PaiementPage(CheckoutPageContext context, ToastCenter& toasts, CheckoutArgs args, Navigator& nav, std::function<void(const CheckoutResult&)> onSaved = {},
                 QWidget* parent = nullptr);
    ~PaiementPage() override;

    PaiementPageState& state() const { return *state_; }
    bool wide() const { return wide_; }
    UserSearchField* clientPicker() const { return picker_; }
    QLineEdit* amountEdit() const { return amountEdit_; }
    QListView* cartList() const { return cartList_; }

    // The page's actions, as its buttons run them.
    void save();
    void pay();
    void makeDiscount();
    QCoro::Task<void> applyCoupon();
    void handleBonAchat();
    QCoro::Task<void> changeInvoiceDate();
    QCoro::Task<void> pickPickupDate();
    // The picker's choice (none when cleared), with the delivery business's recipient steps.
    QCoro::Task<void> onClientPicked(std::optional<Customer> customer);
    void showRecipientSheet(const Customer& customer);

signals:
    // Each time the page was drawn again.
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool twoColumns(QSize size);
    // The page's parts, each redrawn only when what it shows changed.
    enum Section { appBarPart, bannerPart, customerPart, cargoPart, pressingPart, switchesPart, summaryPart,
                   amountPart, paymentsPart, cartPart, savePart, partCount };
    struct Slot {
        QWidget* box = nullptr;  // holds the part; hidden when the part shows nothing
        QWidget* part = nullptr;
        QString key;
        bool drawn = false;
    };
    void rebuild();
    void buildFrame();
    QWidget* slot(Section s);
    QString partKey(Section s, const std::optional<Utilisateur>& user) const;
    QWidget* buildPart(Section s);
    void redrawPart(Section s);
    void stash();
    void stashFrom(QWidget* part);
    QWidget* appBar();
    QWidget* customerCard();
    QWidget* switches();
    QWidget* summaryCard();
    QWidget* amountBlock();
    QWidget* paymentsBlock();
    QWidget* cartBlock();
    QWidget* cargoCard();
    QWidget* pressingCard();
    QWidget* totalBanner();
    void syncPersistent();
    void syncSummary();
    void placeFab();
    void runSave();

    std::unique_ptr<PaiementPageState> state_;
    CheckoutPageContext context_;
    Navigator& nav_;
    ToastCenter& toasts_;
    std::function<void(const CheckoutResult&)> onSaved_;
    std::shared_ptr<CheckoutPrompts> prompts_;
    std::unique_ptr<WindowCheckoutQuestions> questions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool wide_ = false;
    bool built_ = false;
    bool frameWide_ = false;
    std::array<Slot, partCount> slots_{};
    bool rebuilding_ = false;
    QString cartSignature_;
    QVBoxLayout* root_;
    QWidget* content_ = nullptr;
    QPushButton* fab_ = nullptr;
    // Kept across redraws: their text, focus and scroll survive a change elsewhere.
    UserSearchField* picker_ = nullptr;
    QWidget* amountField_ = nullptr;
    QLineEdit* amountEdit_ = nullptr;
    class FormState* form_ = nullptr;
    QWidget* originField_ = nullptr;
    QWidget* trackingField_ = nullptr;
    SwitchButton* vatSwitch_ = nullptr;
    SwitchButton* smsSwitch_ = nullptr;
    QListView* cartList_ = nullptr;
    CartLinesModel* cartModel_ = nullptr;
    // The summary's rows as drawn: a new amount only sets their texts.
    struct SummaryRow {
        QPointer<QWidget> row;
        QPointer<QLabel> text;
        QPointer<QLabel> amount;
    };
    std::vector<SummaryRow> summaryRows_;
};
