#pragma once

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

// Cancels every pick.
class ImmoPaiementsTestPicker : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return {}; }
};

// Records what the screens open, with their arguments; answers nothing.
struct ImmoPaiementsTestNav : Navigator {
    QStringList opened;
    std::vector<ScreenOpening> openings;
    void push(const QString& route, const docdb::Map&) override { opened << route; }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    void pushOpening(ScreenOpening opening) override {
        opened << opening.name;
        openings.push_back(std::move(opening));
    }
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened << opening.name;
        openings.push_back(std::move(opening));
        co_return;
    }
    int backs = 0;
};

// The payments screens' world: the owner of shop B1 with every right, a lease C1 of "Villa Sow"
// to Awa Bah, the sale writer, the toasts and a recording share service.
class ImmoPaiementsUiFixture : public RealEstateFixture {
protected:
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
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    ImmoSources immo() {
        ImmoSources s = sources();
        s.saleWrite = writer;
        return s;
    }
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
        t.periodeFin = prevue.addMonths(1).addDays(-1);
        set("transactions_immobilieres/" + id, t.toJson());
    }
    template <typename W>
    static void showAt(W& w, QSize size) {
        w.resize(size);
        w.show();
        QApplication::setActiveWindow(&w);
        settlePosted();
    }
    static void shoot(QWidget& w, const QString& name, const renders::Expect& expect) {
        settlePosted();
        w.repaint();
        EXPECT_TRUE(w.grab().save(renders::renderDir("real_estate") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(&w, expect), "") << name.toStdString();
    }

    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    ProduitImageLoader images{world.http(), QString()};
    ImmoPaiementsTestPicker picker;
    ToastCenter toasts{world.clock};
    RecordingPrintService share;
    ImmoPaiementsTestNav nav;
    ContratLocation lease;
};
