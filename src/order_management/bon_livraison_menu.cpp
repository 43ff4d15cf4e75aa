/*
 * Runs the delivery-note menu: the value of a chosen entry goes to run, which picks one port and
 * awaits it. Saving and sharing have their own coroutines, which turn a std::exception into an
 * error toast, while the receipt printer reports through an adapter over the same callbacks.
 * Coroutine parameters are taken by value, so they stay valid while a job is suspended.
 */
#include "order_management/bon_livraison_menu.h"

#include "foundation/app_translations.h"
#include "pdf/file_handle_api.h"

#include <exception>

namespace BonLivraisonMenu {

namespace {

void call(const std::function<void(const QString&, const QString&)>& f, const QString& message, const QString& title) {
    if (f) f(message, title);
}

// The translated text with its "{error}" replaced by the failure's text.
QString withError(const char* key, const std::exception& e) {
    // With "Failed: {error}" and the error "no disk" this gives "Failed: no disk"; a translation
    // of just "Failed" gives the same through the fallback below.
    QString text = T(key);
    const QString error = ReceiptSheets::errorText(e);
    if (text.contains(QStringLiteral("{error}"))) return text.replace(QStringLiteral("{error}"), error);
    return text + QStringLiteral(": ") + error;
}

// The receipt printer's ticket tells the user through the sheet's toasts and wait dialog.
class FeedbackAdapter : public PrintFeedback {
public:
    // Keeps its own copy of the callbacks, so a print still holding the adapter can report after
    // run has ended.
    explicit FeedbackAdapter(ReceiptSheetFeedback f) : f_(std::move(f)) {}
    void showWait() override {
        if (f_.showWait) f_.showWait();
    }
    void closeWait() override {
        if (f_.closeWait) f_.closeWait();
    }
    void success(const QString& m, const QString& t) override { call(f_.success, m, t); }
    void error(const QString& m, const QString& t) override { call(f_.error, m, t); }

private:
    ReceiptSheetFeedback f_;
};
}  // namespace

const std::vector<Entry>& entries() {
    // The second text of each pair must match a branch of run, or choosing that entry does
    // nothing.
    static const std::vector<Entry> e = {{QStringLiteral("print"), QStringLiteral("pdf")},
                                         {QStringLiteral("thermal_receipt"), QStringLiteral("thermal")},
                                         {QStringLiteral("download"), QStringLiteral("download")},
                                         {QStringLiteral("share"), QStringLiteral("share")}};
    return e;
}

QString sharedFileName(const Commande& commande) {
    return FileHandleApi::sharedFileName(QStringLiteral("bon_livraison_") + commande.numeroCommande);
}

QCoro::Task<void> telechargerBonLivraison(Commande commande, CommandeDocumentPorts ports, ReceiptSheetFeedback feedback) {
    try {
        // true asks the port to save the note; false, as in run, prints it.
        auto saving = ports.bonLivraison(std::move(commande), true);
        co_await saving;
    } catch (const std::exception& e) {
        call(feedback.error, withError("download_error_message", e), T("download_error_title"));
        co_return;
    }
    call(feedback.success, T("delivery_note_downloaded"), T("download_successful"));
}

QCoro::Task<void> partagerBonLivraison(Commande commande, CommandeDocumentPorts ports, ReceiptSheetFeedback feedback) {
    if (feedback.showWait) feedback.showWait();
    try {
        // Taken before the order is moved into the next call, which may leave its number empty.
        const QString name = sharedFileName(commande);
        auto building = ports.bonLivraisonBytes(std::move(commande));
        QByteArray bytes = co_await building;
        auto sharing = ports.share(std::move(bytes), name);
        co_await sharing;
    } catch (const std::exception& e) {
        // The wait dialog closes before the error toast; success closes it below and shows no
        // toast.
        if (feedback.closeWait) feedback.closeWait();
        call(feedback.error, withError("share_error_occurred", e), T("share_error_title"));
        co_return;
    }
    if (feedback.closeWait) feedback.closeWait();
}

QCoro::Task<void> run(QString value, Commande commande, CommandeDocumentPorts ports, ReceiptSheetFeedback feedback) {
    if (value == QStringLiteral("pdf")) {
        try {
            auto printing = ports.bonLivraison(std::move(commande), false);
            co_await printing;
        } catch (const std::exception& e) {
            // Only a failure is announced here, with the bare error text under a general title.
            call(feedback.error, ReceiptSheets::errorText(e), T("error"));
        }
    } else if (value == QStringLiteral("thermal")) {
        auto printing = ports.bonLivraisonThermal(std::move(commande), std::make_shared<FeedbackAdapter>(feedback));
        co_await printing;
    } else if (value == QStringLiteral("download")) {
        // No try is needed around this job or the share: both catch std::exception themselves.
        auto job = telechargerBonLivraison(std::move(commande), std::move(ports), std::move(feedback));
        co_await job;
    } else if (value == QStringLiteral("share")) {
        auto job = partagerBonLivraison(std::move(commande), std::move(ports), std::move(feedback));
        co_await job;
    }
}

}  // namespace BonLivraisonMenu
