/*
 * Builds a small rental shop in the test world's store and gives tests the means to show a page on
 * it and look at what is visible. A test first writes its documents with the helpers, then builds
 * a page on uiSources() and nav, shows it at a size and clicks or counts widgets by object name.
 * The documents share the shop copy B1, and their dates are read against a clock that stays at one
 * instant until a test moves it. Toasts, printing and navigation go to members that a test can
 * inspect afterwards.
 */
#pragma once

#include "immo_ui_test_kit.h"
#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QTest>

// The dashboard's and the alerts page's world: the owner of shop B1 with every right, on a
// fixed day, the screens' sources, both languages.
class ImmobilierDashboardUiFixture : public RealEstateFixture, protected ImmoUiShots {
protected:
    // 15 March 2025 at 10:00 is "now" for the dates in the tests: a rent due on 1 February is
    // late, and the current year is 2025.
    ImmobilierDashboardUiFixture() { world.clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); }
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // closeTop() returns false once no overlay is left, which ends the loop; an overlay left
        // open would reach into the next test.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    ImmoUiSources uiSources(const SessionServices* sms = nullptr) {
        return ImmoUiSources{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), printer, sms};
    }
    static docdb::Map shopCopy() { return docdb::Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}}; }
    QDateTime at(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
    void bien(const QString& id, const QString& type, const QString& statut, const std::optional<docdb::Map>& immeuble = std::nullopt,
              int day = 1) {
        // The name is the id itself, so a test can look for "imm1" on screen.
        docdb::Map m{{"nom", id}, {"type", type}, {"statut", statut}, {"boutique", shopCopy()},
                     {"date_creation", docdb::Timestamp::fromDateTime(at(2025, 1, day))}};
        // Without a building the key is left out altogether, not stored as null.
        if (immeuble) m.insert("immeuble", *immeuble);
        set("biens_immobiliers/" + id, m);
    }
    void transaction(const QString& id, const QString& statut, qint64 montant, const QDateTime& prevue,
                     const std::optional<QDateTime>& paiement = std::nullopt, const QString& nom = QStringLiteral("Bah")) {
        docdb::Map m{{"reference", id}, {"statut", statut}, {"montant", montant}, {"boutique", shopCopy()},
                     {"date_prevue", docdb::Timestamp::fromDateTime(prevue)}, {"locataire", docdb::Map{{"id", "a1"}, {"nom", nom}}}};
        if (paiement) m.insert("date_paiement", docdb::Timestamp::fromDateTime(*paiement));
        set("transactions_immobilieres/" + id, m);
    }
    void lease(const QString& id, const QDateTime& fin) {
        set("contrats_location/" + id, docdb::Map{{"reference", "CTR-" + id}, {"statut", "Actif"}, {"boutique", shopCopy()},
                                                  {"date_fin", docdb::Timestamp::fromDateTime(fin)},
                                                  {"date_creation", docdb::Timestamp::fromDateTime(world.clock.now())}});
    }
    // Asks whether the widget would show if root did, so root need not be on screen, while a
    // widget in a hidden pane is passed over.
    static QWidget* visible(QWidget& root, const QString& name) {
        for (QWidget* w : root.findChildren<QWidget*>(name))
            if (w->isVisibleTo(&root)) return w;
        return nullptr;
    }
    static int countVisible(QWidget& root, const QString& name) {
        int n = 0;
        for (QWidget* w : root.findChildren<QWidget*>(name))
            if (w->isVisibleTo(&root)) ++n;
        return n;
    }
    static void click(QWidget* w) {
        // On null the assertion leaves click() only; the test goes on with a failure recorded.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settlePosted();
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    ProduitImageLoader images{world.http(), QString()};
    ImmoNoPicker picker;
    ToastCenter toasts{world.clock};
    RecordingPrintService printer;
    ImmoTestNav nav;
};
