/*
 * Shows the actions for an invoice and carries out the one chosen. showOptions() has the service
 * build the receipt, takes down the wait dialog, opens the sheet and suspends until it closes; the
 * wait dialog then returns while the service prints or shares. The sheet itself does no work: it
 * only closes with a code.
 */
#include "real_estate/ui/immo_recu_sheet.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "ui/make_form.h"

#include <QPushButton>

ImmoRecuSheet::ImmoRecuSheet(const ImmobilierRecu& recu, QWidget* host)
    : ReceiptActionSheet(T("immo_recu_title"), recu.message, host) {
    setObjectName(QStringLiteral("immoRecuSheet"));
    print_ = addAction(QStringLiteral("print"), T("immo_recu_print"), QStringLiteral("immoRecuPrint"));
    download_ = addAction(QStringLiteral("file_download"), T("immo_recu_download"), QStringLiteral("immoRecuDownload"));
    close_ = addCancel();
    close_->setText(T("close"));
    connect(print_, &QPushButton::clicked, this, [this] { close(kPrint); });
    connect(download_, &QPushButton::clicked, this, [this] { close(kDownload); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
}

ImmoRecuOptionsView::ImmoRecuOptionsView(const ImmobilierRecuService& service, ToastCenter& toasts, QWidget* host)
    : service_(service), toasts_(toasts), host_(host) {}

bool ImmoRecuOptionsView::stillShown() const { return !host_.isNull(); }

void ImmoRecuOptionsView::closeWait() { MakeForm::waitWidget(false); }

void ImmoRecuOptionsView::showError(const QString& title, const QString& message) { MakeForm::errorMessage(toasts_, message, title); }

QCoro::Task<void> ImmoRecuOptionsView::showOptions(Boutique shop, ContratLocation lease, qint64 montant, QString periodeLabel,
                                                  TransactionImmobiliere transaction, std::optional<Commande> commande) {
    // An order without a number counts as no order, and an empty period label is passed as absent
    // too, so the service gets no empty text for either.
    std::optional<QString> numero;
    if (commande && !commande->numeroCommande.isEmpty()) numero = commande->numeroCommande;
    auto building = service_.options(shop, lease, montant, periodeLabel.isEmpty() ? std::nullopt : std::optional<QString>(periodeLabel),
                                     transaction, numero);
    const ImmobilierRecu recu = co_await building;
    closeWait();
    // The view may have been closed while the receipt was built; with no host left there is
    // nothing to put the sheet over.
    if (!host_) co_return;
    auto* sheet = new ImmoRecuSheet(recu, host_);
    sheet_ = sheet;
    // Asked for before it opens: a tap may close it at once.
    auto closing = sheet->result();
    sheet->open();
    const QVariant chosen = co_await closing;
    // Closing without a choice gives an invalid value, read as 0. The codes start at 1, so 0
    // matches neither action and the work ends here.
    const int action = chosen.isValid() ? chosen.toInt() : 0;
    if (action != ImmoRecuSheet::kPrint && action != ImmoRecuSheet::kDownload) co_return;
    MakeForm::waitWidget(true);
    // Every way out takes the wait dialog down before a toast appears. The module's own error is
    // caught first, for its translated text; other exceptions show what() as it is.
    try {
        if (action == ImmoRecuSheet::kPrint) {
            auto printing = service_.imprimer(recu);
            co_await printing;
        } else {
            auto sharing = service_.telecharger(recu);
            co_await sharing;
        }
        MakeForm::waitWidget(false);
    } catch (const dorvik::Error& e) {
        MakeForm::waitWidget(false);
        MakeForm::errorMessage(toasts_, AppTranslations::tr(e.translationKey()), QStringLiteral("Erreur"));
    } catch (const std::exception& e) {
        MakeForm::waitWidget(false);
        MakeForm::errorMessage(toasts_, QString::fromUtf8(e.what()), QStringLiteral("Erreur"));
    }
}
