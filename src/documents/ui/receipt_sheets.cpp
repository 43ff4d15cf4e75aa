/*
 * Builds the bottom sheets from which receipts and invoices are printed, shared or downloaded. The
 * base sheet stacks its title, message and rows in the order of the calls; the derived
 * constructors add their rows and tie each click to a coroutine of a state object, started as a
 * background job. The state answers by signals: one asks for the sheet to close, another puts the
 * no-printer message in front of it. The two show functions at the end create a sheet with default
 * ports, open it and return without waiting for its outcome.
 */
#include "documents/ui/receipt_sheets.h"

#include "documents/pdf_compte_client_recu_api.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The jobs outlive the sheet: they hold what they print and are not cut short by its close.
void runJob(QCoro::Task<void> job, const char* what) { runInBackground(std::move(job), logBackgroundFailure(QString::fromLatin1(what))); }
}  // namespace

// The two message callbacks hold toasts by reference, so the toast center must outlive each copy
// of the returned feedback; a job can still report after its sheet has closed. The wait callbacks
// capture nothing and act on the application's wait widget, not on one sheet.
ReceiptSheetFeedback windowReceiptFeedback(ToastCenter& toasts) {
    ReceiptSheetFeedback f;
    f.showWait = [] { MakeForm::waitWidget(true); };
    f.closeWait = [] { MakeForm::waitWidget(false); };
    f.success = [&toasts](const QString& m, const QString& t) { MakeForm::successMessage(toasts, m, t); };
    f.error = [&toasts](const QString& m, const QString& t) { MakeForm::errorMessage(toasts, m, t); };
    return f;
}

ReceiptActionSheet::ReceiptActionSheet(const QString& title, const QString& message, QWidget* host)
    : BottomSheet(host, 0.8, BottomSheet::Height::FitContent) {
    setMaxPanelWidth(520);
    QVBoxLayout* l = panelLayout();
    // Without side margins the rows get the panel's full width, and with zero spacing the only
    // gaps between items are the explicit addSpacing calls.
    l->setContentsMargins(0, 20, 0, 10);
    l->setSpacing(0);
    auto* t = new QLabel(title, panel());
    t->setObjectName(QStringLiteral("receiptSheetTitle"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    Theme::setLook(t, "sheetTitle");
    l->addWidget(t);
    // An empty message adds no label at all, so the print sheets, which pass none, have no blank
    // line under the title.
    if (!message.isEmpty()) {
        auto* m = new QLabel(message, panel());
        m->setObjectName(QStringLiteral("receiptSheetMessage"));
        m->setAlignment(Qt::AlignCenter);
        m->setWordWrap(true);
        Theme::setLook(m, "sheetMessage");
        l->addWidget(m);
    }
    l->addSpacing(14);
}

// Appends a row below what the panel already holds, so the order of the calls is the order on
// screen and in actions(). The button comes back unconnected: the caller must wire its clicked
// signal.
QPushButton* ReceiptActionSheet::addAction(const QString& icon, const QString& text, const QString& name) {
    auto* b = new QPushButton(Icons::icon(icon, Theme::darkText, 24), QStringLiteral("  ") + text, panel());
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // The rows take no keyboard focus, neither by click nor by Tab.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(54);
    b->setIconSize(QSize(24, 24));
    Theme::setLook(b, "menuRow largeText medium leftText indent");
    panelLayout()->addWidget(b);
    actions_ << b;
    return b;
}

// Goes at the bottom only if called after the last addAction, as it is appended like the other
// rows. It is left out of actions_, so actions() lists the real choices without the cancel.
QPushButton* ReceiptActionSheet::addCancel() {
    auto* b = new QPushButton(T("cancel"), panel());
    b->setObjectName(QStringLiteral("receiptSheetCancel"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(52);
    Theme::setLook(b, "menuRow leadText");
    Theme::setTone(b, Theme::Tone::error);
    panelLayout()->addSpacing(6);
    panelLayout()->addWidget(b);
    return b;
}

// The base is built before state_, and its title and message are computed from shop and mouvement;
// both are then passed on to the state, and only ports is moved.
CompteClientRecuSheet::CompteClientRecuSheet(Boutique shop, MouvementCompteClient mouvement, CompteClientRecuPorts ports,
                                             ToastCenter& toasts, QWidget* host)
    : ReceiptActionSheet(CompteClientRecuSheetState::titleOf(mouvement), CompteClientRecuSheetState::messageOf(shop, mouvement), host),
      state_(new CompteClientRecuSheetState(shop, mouvement, std::move(ports), windowReceiptFeedback(toasts), this)) {
    setObjectName(QStringLiteral("compteClientRecuSheet"));
    QPushButton* a4 = addAction(QStringLiteral("description"), T("compte_client_receipt_a4"), QStringLiteral("receiptA4"));
    QPushButton* share = addAction(QStringLiteral("file_upload"), T("compte_client_receipt_share"), QStringLiteral("receiptShare"));
    QPushButton* thermal = addAction(QStringLiteral("print"), T("compte_client_receipt_thermal"), QStringLiteral("receiptThermal"));
    QPushButton* cancel = addCancel();
    // The text given to runJob goes to the failure logger and tells which of the three jobs
    // failed.
    connect(a4, &QPushButton::clicked, this, [this] { runJob(state_->printA4(), "accountReceipt.a4"); });
    connect(share, &QPushButton::clicked, this, [this] { runJob(state_->shareA4(), "accountReceipt.share"); });
    connect(thermal, &QPushButton::clicked, this, [this] { runJob(state_->printThermal(), "accountReceipt.thermal"); });
    // Cancel goes to the state rather than to close(), so that the sheet's own closing has one
    // path, the closeRequested handler below.
    connect(cancel, &QPushButton::clicked, state_, &CompteClientRecuSheetState::cancel);
    connect(state_, &CompteClientRecuSheetState::closeRequested, this, [this] {
        // A job runs on after the user has closed the sheet, so its request to close can come
        // late; it is then ignored.
        if (isOpen()) close();
    });
}

// Takes ready-made ports and a single error callback, so the same sheet serves whatever the ports
// were bound to. The buttons are kept as members for the accessors.
PrintActionSheet::PrintActionSheet(const QString& title, PrintSheetPorts ports, PrintSheetState::ErrorToast error, QWidget* host)
    : ReceiptActionSheet(title, QString(), host), state_(new PrintSheetState(std::move(ports), std::move(error), this)) {
    print_ = addAction(QStringLiteral("description"), T("print_invoice"), QStringLiteral("receiptPrint"));
    download_ = addAction(QStringLiteral("file_download"), T("download_invoice"), QStringLiteral("receiptDownload"));
    mini_ = addAction(QStringLiteral("print"), T("mini_receipt"), QStringLiteral("receiptMini"));
    cancel_ = addCancel();
    connect(print_, &QPushButton::clicked, this, [this] { runJob(state_->printInvoice(), "printSheet.invoice"); });
    connect(download_, &QPushButton::clicked, this, [this] { runJob(state_->downloadInvoice(), "printSheet.download"); });
    connect(mini_, &QPushButton::clicked, this, [this] { runJob(state_->miniReceipt(), "printSheet.receipt"); });
    connect(cancel_, &QPushButton::clicked, state_, &PrintSheetState::cancel);
    connect(state_, &PrintSheetState::closeRequested, this, [this] {
        if (isOpen()) close();
    });
    connect(state_, &PrintSheetState::noPrinterMessageRequested, this, [this] {
        // "OK" closes the message, then the sheet behind it.
        QPointer<PrintActionSheet> self(this);
        // The callback has to close the very dialog that info() is still about to return, so it
        // shares a holder that is filled by the assignment and read on the click. Both pointers
        // are QPointers because the message or the sheet may be gone by then; each is tested
        // before use.
        auto box = std::make_shared<QPointer<MessageBoxDialog>>();
        *box = MessageBox::info(T("no_printer_message"), T("no_printer_connected"), [self, box] {
            if (*box) (*box)->close();
            if (self) self->state_->acknowledgeNoPrinter();
        }, this);
    });
}

// bind() folds the order, the payment and its index into the general print ports, so the base
// class needs to know nothing of payments. Of the window feedback only the error callback is kept.
PaymentReceiptSheet::PaymentReceiptSheet(Commande commande, docdb::Map paiement, qsizetype index, PaymentReceiptPorts ports,
                                         ToastCenter& toasts, QWidget* host)
    : PrintActionSheet(T("print_payment_receipt"), ports.bind(std::move(commande), std::move(paiement), index),
                       windowReceiptFeedback(toasts).error, host) {
    setObjectName(QStringLiteral("paymentReceiptSheet"));
}

namespace CompteClientRecuService {
// The sheet's constructor takes shop and mouvement by value, so the caller's objects may go once
// this returns; toasts must stay alive.
CompteClientRecuSheet* showOptions(PrintSources sources, ToastCenter& toasts, const Boutique& shop, const MouvementCompteClient& mouvement,
                                   QWidget* context) {
    auto* s = new CompteClientRecuSheet(shop, mouvement, CompteClientRecuPorts::defaults(sources), toasts, context);
    s->open();
    return s;
}
}  // namespace CompteClientRecuService

namespace PaymentReceiptService {
// The order and the payment are copied into the sheet here too, so later changes to the caller's
// objects do not reach the receipt.
PaymentReceiptSheet* showPrintDialog(PrintSources sources, ToastCenter& toasts, const Commande& commande, const docdb::Map& paiement,
                                     qsizetype index, QWidget* context) {
    auto* s = new PaymentReceiptSheet(commande, paiement, index, PaymentReceiptPorts::defaults(sources), toasts, context);
    s->open();
    return s;
}
}  // namespace PaymentReceiptService
