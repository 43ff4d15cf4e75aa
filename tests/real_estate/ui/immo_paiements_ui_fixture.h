/*
 * Puts one lease in the store and lets tests hang due dates on it. SetUp fills the lease and
 * writes it; due() then copies its property, tenant and reference into the transactions it stores,
 * so it has to run after SetUp. immo() adds the sale writer to the inherited sources, and
 * uiSources() wraps those, or a set altered by the test, for the widgets.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "real_estate/contrat_location.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "sale/sale_write.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>

// The payments screens' world: the owner of shop B1 with every right, a lease C1 of "Villa Sow"
// to Awa Bah, the sale writer, the toasts and a recording share service.
class ImmoPaiementsUiFixture : public RealEstateFixture, protected ImmoUiShots {
protected:
    // The fixed day decides which due dates have passed: with 15 March 2025, one of 1 February is
    // behind and one of 1 April is still to come.
    ImmoPaiementsUiFixture() { world.clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }
    void SetUp() override {
        testui::installTheme();
        lease.id = "C1";
        lease.reference = "CTR202500001";
        lease.dateDebut = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        lease.dateFin = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        lease.duree = 12;
        lease.periodicitePaiementMois = 1;
        lease.loyerMensuel = 250000;
        lease.boutique = shop().toJson();
        lease.bien = docdb::Map{{"id", "P1"}, {"nom", "Villa Sow"}};
        lease.locataire = docdb::Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}};
        set("contrats_location/C1", lease.toJson());
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        // Tests may switch language and stop halfway, so the locale is put back here whatever
        // happened.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    ImmoSources immo() {
        ImmoSources s = sources();
        s.saleWrite = writer;
        return s;
    }
    // A test can pass its own sources, for instance with a database that fails, and keep the rest
    // of the world unchanged.
    ImmoUiSources uiSources(std::optional<ImmoSources> s = std::nullopt) {
        return ImmoUiSources{s.value_or(immo()), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), share};
    }
    // A due date of the lease as the schedule writes it.
    void due(const QString& id, StatutTransaction statut, const QDateTime& prevue, TypeTransaction type = TypeTransaction::loyer) {
        TransactionImmobiliere t;
        t.id = id;
        t.reference = "TRX2025-" + id;
        t.contrat = docdb::Map{{"id", "C1"}, {"reference", lease.reference}};
        t.bien = lease.bien;
        t.locataire = lease.locataire;
        t.type = type;
        t.montant = 250000;
        t.datePrevue = prevue;
        t.statut = statut;
        t.boutique = shop().toJson();
        t.dateCreation = world.clock.now();
        t.periodeDebut = prevue;
        // The period ends the day before the next one starts: for 1 February 2025, a month on is 1
        // March, less a day is 28 February.
        t.periodeFin = prevue.addMonths(1).addDays(-1);
        set("transactions_immobilieres/" + id, t.toJson());
    }

    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    ProduitImageLoader images{world.http(), QString()};
    ImmoNoPicker picker;
    ToastCenter toasts{world.clock};
    RecordingPrintService share;
    ImmoTestNav nav;
    ContratLocation lease;
};
