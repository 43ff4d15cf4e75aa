/*
 * Holds the panel's switches in memory and writes them through to the key-value store. rows() ties
 * each row to a member of PrinterAutoPrintSettings, and isOn and toggle both go through that
 * member pointer, so a row's index is all a view has to pass.
 */
#include "printing/printer_auto_print_section_state.h"

#include "foundation/app_translations.h"

#include <QDebug>

const QList<PrinterAutoPrintSectionState::Row>& PrinterAutoPrintSectionState::rows() {
    using S = PrinterAutoPrintSettings;
    static const QList<Row> table{
        {trKey("printer_auto_caisse"), trKey("printer_auto_caisse_help"), &S::autoPrintCaisse},
        {trKey("printer_auto_kitchen"), trKey("printer_auto_kitchen_help"), &S::autoPrintKitchen},
        {trKey("printer_auto_kitchen_draft"), trKey("printer_auto_kitchen_draft_help"), &S::printKitchenOnDraftSave},
        {trKey("printer_auto_livraison"), trKey("printer_auto_livraison_help"), &S::autoPrintLivraison},
        {trKey("printer_auto_cargo"), trKey("printer_auto_cargo_help"), &S::autoPrintCargo},
        {trKey("printer_auto_show_dialog"), trKey("printer_auto_show_dialog_help"), &S::showPrintDialogAfterSale},
    };
    return table;
}

PrinterAutoPrintSectionState::PrinterAutoPrintSectionState(platform::KeyValueStore& store, QObject* parent)
    : QObject(parent), store_(store), settings_(PrinterAutoPrintSettings::load(store)) {}

// The change is made on a copy, and settings_ takes it only once save has returned; a failed write
// leaves memory as it was. changed() comes last, when settings() already gives the new state. The
// row must be a valid index into rows().
bool PrinterAutoPrintSectionState::toggle(int row, bool on) {
    PrinterAutoPrintSettings copy = settings_;
    copy.*rows().at(row).field = on;
    try {
        copy.save(store_);
    } catch (const std::exception& e) {
        qWarning().noquote() << "auto-print settings not stored" << e.what();
        return false;
    }
    settings_ = copy;
    emit changed();
    return true;
}
