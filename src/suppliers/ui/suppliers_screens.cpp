/*
 * Registers the supplier routes and gives the shell their drawer entry. Nothing is registered
 * until the shell runs the returned lambda, which holds its own copy of the sources. One document
 * service, if there is storage, is made there and shared by the delivery form and the detail page.
 */
#include "suppliers/ui/suppliers_screens.h"

#include "suppliers/fournisseur_devise_affichage.h"
#include "suppliers/ui/fournisseur_detail_page.h"
#include "suppliers/ui/fournisseur_devise_sheet.h"
#include "suppliers/ui/fournisseur_page_route.h"
#include "suppliers/ui/fournisseur_paiement_form.h"
#include "suppliers/ui/livraison_fournisseur_form_page.h"
#include "suppliers/ui/supplier_screen_ports.h"
#include "ui/bottom_sheet.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace {

// The display currency chosen on a supplier's page, none when the chooser closed on nothing new.
QCoro::Task<std::optional<QString>> chooseDevise(platform::KeyValueStore* store, QWidget* host, Boutique boutique, QString current) {
    // Lives in the coroutine's frame, so it remains valid for the sheet until the wait below ends.
    FournisseurDeviseAffichage devise(*store, boutique);
    // Starts from the currency the page shows, which makes the comparison after closing
    // meaningful: a sheet that was not shown, or closed on the same currency, leaves current in
    // place and answers none.
    devise.choisir(current);
    QPointer<BottomSheet> sheet = FournisseurDeviseSheet::show(devise, host);
    if (sheet) co_await qCoro(sheet.data(), &ModalOverlay::closed);
    if (devise.devise() == current) co_return std::nullopt;
    co_return devise.devise();
}

}  // namespace

ScreensFace suppliersScreens(SupplierScreenSources s) {
    return {QStringLiteral("suppliers"),
            [s] {
                auto documents = s.files ? std::make_shared<FournisseurDocumentService>(*s.files, s.sources.clock) : nullptr;
                const SupplierScreenParts parts{s.sources, documents, FournisseurDocumentLoader(s.files, s.http, s.browser), s.toasts, s.nav, s.picker};
                // The address of the store the sources refer to, not of this lambda's copy, so the
                // chooser can keep it after registration.
                platform::KeyValueStore* store = &s.sources.store;
                registerFournisseurPageRoute(s.sources, s.toasts);
                registerFournisseurPaiementScreen(s.sources, s.internet, s.toasts);
                registerLivraisonFournisseurFormScreen(s.sources, s.internet, s.toasts, livraisonFormRecus(parts));
                registerFournisseurDetailPage(s.sources, s.toasts,
                                              fournisseurDetailPorts(parts, [store](QWidget* host, Boutique boutique, QString current) {
                                                  return chooseDevise(store, host, std::move(boutique), std::move(current));
                                              }));
            },
            {fournisseurPageDrawerEntry()},
            {}};
}
