/*
 * Decides which tickets follow a sale or a saved order, and awaits them one after another. A
 * ticket needs its switch and also a matching shop, printer or order content; the printing itself
 * is left to the two entry-point namespaces. After a sale the switches come from the caller, while
 * for a saved order they are loaded from the store.
 */
#include "printing/tickets/auto_print_service.h"

#include "orders/boutique_cargo.h"
#include "printing/printer_config_store.h"
#include "printing/tickets/document_print_entry_points.h"
#include "printing/tickets/kitchen_ticket.h"
#include "printing/tickets/print_entry_points.h"

#include <QDebug>

namespace AutoPrintService {

namespace {

// An order without lines gives false, so no kitchen ticket is started for it.
bool hasKitchenLine(const Commande& c) {
    return std::any_of(c.lignes.begin(), c.lignes.end(), [](const docdb::Value& l) { return KitchenTicket::isKitchenLine(l); });
}

}  // namespace

QCoro::Task<void> printAfterSale(PrintSources sources, PrintFeedback& feedback, Boutique boutique, Commande commande,
                                 PrinterAutoPrintSettings settings) {
    try {
        const PrinterConfigStore stations = sources.stations();
        // Runs before hasCaisse, so that the question is put to migrated stations.
        stations.ensureMigrated();
        if (settings.autoPrintCaisse && stations.hasCaisse()) {
            auto receipt = PrintEntryPoints::printPOSReceipt(sources, commande);
            co_await receipt;
        }
        if (settings.autoPrintKitchen && boutique.isHospitality() && hasKitchenLine(commande)) {
            auto kitchen = PrintEntryPoints::printPOSReceipt(sources, commande, true);
            co_await kitchen;
        }
        // A failed build or send of this note is reported through feedback instead of thrown, so
        // the cargo note is still tried.
        if (settings.autoPrintLivraison && boutique.boutiqueType() == BoutiqueType::entrepriseLivraison) {
            auto note = DocumentPrintEntryPoints::printBonLivraisonThermal(sources, feedback, commande);
            co_await note;
        }
        if (settings.autoPrintCargo && BoutiqueCargo::isCargoBoutique(boutique)) {
            auto note = DocumentPrintEntryPoints::printBonExpeditionCargo(sources, feedback, commande);
            co_await note;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "auto-print after sale stopped" << e.what();
    }
}

QCoro::Task<void> printKitchenOnDraft(PrintSources sources, Boutique boutique, Commande commande) {
    const PrinterAutoPrintSettings settings = PrinterAutoPrintSettings::load(sources.store);
    // Either switch is enough: with printKitchenOnDraftSave off and autoPrintKitchen on, the saved
    // order still prints.
    if (!(settings.printKitchenOnDraftSave || settings.autoPrintKitchen)) co_return;
    if (!boutique.isHospitality() || !hasKitchenLine(commande)) co_return;
    try {
        auto kitchen = PrintEntryPoints::printPOSReceipt(sources, commande, true);
        co_await kitchen;
    } catch (const std::exception& e) {
        qWarning().noquote() << "kitchen print of the saved order failed" << e.what();
    }
}

}  // namespace AutoPrintService
