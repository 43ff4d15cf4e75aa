#pragma once

// What the order screen's render tests share: a world with the application's indexes, the
// theme, a clock that moves while the loop turns, the detail sheet of an order opened in each
// locale and width, and the shot checked as a person would.
#include "../order_management_fixture.h"
#include "foundation/app_translations.h"
#include "order_management/ui/commande_detail_sheet.h"
#include "order_management/ui/commande_page.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

class CommandeRenderTest : public ::testing::Test {
protected:
    TestWorld world;
    order_screen_fixture::RecordingNavigator nav;
    ToastCenter toasts{world.clock};

    static QString T(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    void SetUp() override {
        testui::installTheme();
        declareApplicationIndexes(*world.local);
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        QCoreApplication::processEvents();
    }
    void settle(int rounds = 30) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }
    using SheetShot = std::function<void(CommandePage&, CommandeDetailSheet&, const QString& tag)>;
    // Each locale and width: the shop's page with Awa signed in, the order's sheet, then shot().
    // complete adds to the page's sources what a test needs (the kitchen, the documents, the
    // payments' writer).
    void forEachSheet(const Boutique& b, const docdb::Map& order, const SheetShot& shot,
                      const std::function<void(CommandePageSources&, const SessionUserSource&)>& complete = {}) {
        await(world.db().collection("boutiques").doc(b.id).set(b.toJson()));
        await(world.db().collection("commandes").doc("c1").set(order));
        for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("en_US")}) {
            AppTranslations::setLocale(locale);
            for (const QSize size : {renders::desktop, renders::phone}) {
                const Utilisateur user = Utilisateur::fromJson(
                    "U1", docdb::Map{{"id", "U1"}, {"nom", "Awa"}, {"viewTypeCommande", "table"}});
                signIn(user);
                const FixedSessionUserSource session(user);
                CommandePageSources s{worldTill(world, session), nullptr,
                                      std::make_shared<OrderStatsCache>(world.clock), nullptr, {}, {}};
                if (complete) complete(s, session);
                CommandePage p(s, toasts, CommandePageArgs{b}, nav);
                p.resize(size);
                p.show();
                QApplication::setActiveWindow(&p);
                settle();
                CommandeDetailSheet* sheet = p.openCommandeModal(Commande::fromJson("c1", order, world.clock));
                settle();
                shot(p, *sheet, locale.left(2) + (size.width() > 600 ? "_1280" : "_390"));
                while (ModalOverlay::closeTop()) {}
                settle(5);
            }
        }
    }
    void look(QWidget& p, const QString& name, const QString& tag, renders::Expect e) {
        e.iconGaps = true;
        EXPECT_TRUE(p.grab().save(renders::renderDir("order_management") + "/" + name + "_" + tag + ".png"));
        EXPECT_EQ(renders::findingsIn(&p, e), "") << name.toStdString() << " " << tag.toStdString();
    }
    template <class W>
    static W* shown(QWidget* in, const char* name) {
        for (W* w : in->findChildren<W*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
};
