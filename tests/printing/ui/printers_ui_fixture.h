#pragma once

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "fake_printer_transport.h"
#include "foundation/app_translations.h"
#include "printing/printer_devices.h"
#include "printing/printers_page_state.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/session_world.h"
#include "test_world.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>

#include <gtest/gtest.h>

// The printers page and the device settings around it: Awa signed in (with the shop given, if
// any), the printers found by a fake transport, and the toasts, sheets and locale put back after.
class PrintersUiTest : public ::testing::Test {
protected:
    explicit PrintersUiTest(docdb::Map boutique = {}) {
        testui::installTheme();
        useSession(world);
        declareApplicationIndexes(*world.local);
        world.atEnd([] {
            AppTranslations::setLocale(AppTranslations::fallbackLocale);
            while (ModalOverlay::closeTop()) {
            }
        });
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.boutique = std::move(boutique);
        LocalSession::setSessionUser(world.kv(), u);
    }
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    PrintersPageSources sources() { return PrintersPageSources{TestWorld::kv(), world.clock, session, printers, world.db(), world.guard()}; }

    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    std::shared_ptr<FakePrinterTransport> fake = std::make_shared<FakePrinterTransport>();
    PrinterDevices printers{fake};
    ToastCenter toasts{world.clock};
};
