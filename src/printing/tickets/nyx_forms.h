#pragma once

#include "orders/commande.h"
#include "orders/mouvement_compte_client.h"
#include "printing/terminal_printer.h"
#include "printing/tickets/print_sources.h"
#include "printing/tickets/purchase_order_ticket.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QImage>

#include <optional>

// The documents as a Nyx terminal prints them: one channel call per text, barcode or picture,
// each awaited before the next; no cut. Sizes: 24 text, 26 totals, 28 sub-titles, 32 titles.
namespace NyxForms {

inline constexpr qsizetype maxLogoBytes = 65535;

// The sale receipt; with cuisineOnly, a hospitality shop's kitchen ticket (nothing otherwise).
// A failing call stops the document silently, as do the kitchen ticket, purchase order and
// delivery note.
QCoro::Task<void> printWithNyx(PrintSources sources, Boutique boutique, Commande commande, bool cuisineOnly);
// Every kitchen line's quantity the ledger does not hold yet, on one ticket. Whether no call
// failed (the kitchen got it all, or there was nothing new), for the ledger.
QCoro::Task<bool> printNyxCuisineTicket(PrintSources sources, Commande commande);
// The payment and account receipts let a failing call reach their caller.
QCoro::Task<void> printPaymentReceiptNyx(PrintSources sources, Boutique boutique, Commande commande, docdb::Map paiement, qsizetype paymentIndex);
QCoro::Task<void> printCompteClientRecuNyx(NyxPrinterPlatform& nyx, Boutique boutique, MouvementCompteClient mouvement);
QCoro::Task<void> printBonCommandeWithNyx(PrintSources sources, PurchaseOrderTicket bonCommande);
QCoro::Task<void> printBonLivraisonWithNyx(PrintSources sources, Commande commande);
// The 150 x 150 logo as PNG, else at 100 x 100 when that is over 65,535 bytes, else nothing.
// Never throws.
QCoro::Task<void> safeNyxPrintLogo(NyxPrinterPlatform& nyx, std::optional<QImage> image);

// ---- Shared by the forms
// One text call of that size, alignment and style.
QCoro::Task<void> say(NyxPrinterPlatform& nyx, QString text, int size = 24, NyxAlign align = NyxAlign::left,
                      NyxFontStyle style = NyxFontStyle::normal);
// 26 spaces.
QCoro::Task<void> blank(NyxPrinterPlatform& nyx);
// The stored shop's logo by the copy's "id", read as guard says.
QCoro::Task<void> shopLogo(NyxPrinterPlatform& nyx, docdb::Database db, WriteGuardService& guard, docdb::Map shopCopy);

}  // namespace NyxForms
