/*
 * Gives ticket tests a stored shop, a signed-in session and small builders for orders, then
 * compares the printed bytes with reference files. The shop is stored on construction, and
 * storeShop can store it again with another activity type, which later orders embed. A test builds
 * lines, wraps them in an order, prints through sources() and hands the bytes to golden() or
 * text(). Both of these read the ESC/POS stream at the dot width of the paper, so the same size
 * must be used for printing and for checking.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "orders/commande.h"
#include "printing/escpos_reader.h"
#include "printing/printer_devices.h"
#include "printing/printer_station.h"
#include "printing/tickets/print_sources.h"
#include "support/session_world.h"
#include "test_util.h"
#include "test_world.h"
#include "support/render_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A device with the shop b1 of enterprise E1 stored, and orders made from small maps.
class TicketTest : public ::testing::Test {
protected:
    // The session and the indexes are set up before the first documents are written. Each await
    // finishes here, so a test body starts with the shop and its enterprise already stored.
    TicketTest() {
        useSession(world);
        declareApplicationIndexes(*world.local);
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        storeShop(QStringLiteral("Commerce générale"));
        await(world.db().doc(QStringLiteral("entreprises/E1")).set(docdb::Map{{QStringLiteral("nom"), QStringLiteral("Entreprise E1")}}));
    }

    // Serves both the stored shop and the copy embedded in each order, which keeps the two in
    // step. The tax rate is a fraction: 0.18 means 18 %.
    static docdb::Map shopMap(const QString& type) {
        return docdb::Map{{QStringLiteral("id"), QStringLiteral("b1")},
                          {QStringLiteral("nom"), QStringLiteral("Épicerie Kaloum")},
                          {QStringLiteral("telephone"), QStringLiteral("+224 620 00 00 01")},
                          {QStringLiteral("adresse"), QStringLiteral("Marché Niger, Conakry")},
                          {QStringLiteral("entreprise"), docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}, {QStringLiteral("nom"), QStringLiteral("Entreprise E1")}}},
                          {QStringLiteral("devise"), QStringLiteral("GNF")},
                          {QStringLiteral("tva"), 0.18},
                          {QStringLiteral("type_activite"), type}};
    }
    // extra reaches only the stored document; orders embed the plain shopMap. Remembering the type
    // makes orders built afterwards carry it, while those built earlier keep the old one.
    void storeShop(const QString& type, docdb::Map extra = {}) {
        docdb::Map m = shopMap(type);
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().doc(QStringLiteral("boutiques/b1")).set(m));
        shopType = type;
    }

    // The id is made from the first three characters of the name, so "Riz 5kg" gives "p_Riz" and
    // so does "Riz 25kg". Give an "id" in extra when two such products must differ; extra goes
    // into the product, not into the line.
    static docdb::Map line(const QString& nom, qint64 quantite, qint64 prix, docdb::Map extra = {}) {
        docdb::Map produit{{QStringLiteral("id"), QStringLiteral("p_") + nom.left(3)}, {QStringLiteral("nom"), nom}, {QStringLiteral("prix_vente"), prix}};
        for (const auto& [k, v] : extra) produit.insert(k, v);
        return docdb::Map{{QStringLiteral("quantite"), quantite}, {QStringLiteral("produit"), produit}};
    }

    // An order of shop b1 at 15/01/2026 10:30 by cashier Awa; amounts as given in extra.
    Commande order(const docdb::Array& lignes, docdb::Map extra = {}) const {
        docdb::Map m{{QStringLiteral("numero_commande"), QStringLiteral("CMD-0042")},
                     {QStringLiteral("date_commande"), QDateTime(QDate(2026, 1, 15), QTime(10, 30))},
                     {QStringLiteral("caissier"), docdb::Map{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("nom"), QStringLiteral("Awa Camara")}}},
                     {QStringLiteral("boutique"), shopMap(shopType)},
                     {QStringLiteral("lignes"), lignes}};
        // Applied last, so a test can replace any default above, including the date, the cashier
        // or the embedded shop.
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Commande::fromJson(QStringLiteral("c1"), m, world.clock);
    }

    // The device's pieces as the wiring hands them to the tickets; no product address, so the
    // footer names the product.
    PrintSources sources() { return PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), printers, world.http()}; }

    static QString paperName(PaperSize p) { return PaperSizes::code(p); }
    // Gives the readable form of a ticket for tests that look for a piece of text instead of
    // comparing whole files.
    static QString text(const QByteArray& bytes, PaperSize p) {
        const int dots = PaperSizes::dotsPerLine(p);
        return EscPosReader::renderText(EscPosReader::parse(bytes, dots), dots);
    }

    // The stream equals tests/data/tickets/<name>_<mm>.bin byte for byte and its reading the .txt
    // beside it; DORVIK_UPDATE_GOLDENS=1 writes them instead. The picture goes to the renders.
    void golden(const QString& name, PaperSize p, const QByteArray& bytes) {
        const QString base = qEnvironmentVariable("DORVIK_SOURCE_DIR") + QStringLiteral("/tests/data/tickets/") + name +
                             QLatin1Char('_') + paperName(p);
        const int dots = PaperSizes::dotsPerLine(p);
        const QList<EscPosReader::Line> lines = EscPosReader::parse(bytes, dots);
        const QString rendered = EscPosReader::renderText(lines, dots);
        // The picture is saved before any comparison, so it is there to look at when the check
        // below fails.
        EscPosReader::renderImage(lines, dots).save(renders::renderDir("printing/tickets") + QLatin1Char('/') + name + QLatin1Char('_') + paperName(p) + QStringLiteral(".png"));
        // Only the presence of the variable counts: setting it to 0 also rewrites the files. In
        // this mode nothing is compared, so the test passes whatever was printed and the new files
        // need reading.
        if (qEnvironmentVariableIsSet("DORVIK_UPDATE_GOLDENS")) {
            QFile bin(base + QStringLiteral(".bin"));
            ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
            bin.write(bytes);
            QFile txt(base + QStringLiteral(".txt"));
            ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
            txt.write(rendered.toUtf8());
            return;
        }
        QFile bin(base + QStringLiteral(".bin"));
        // A failed ASSERT leaves golden() only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(bin.open(QIODevice::ReadOnly)) << base.toStdString();
        EXPECT_EQ(bin.readAll(), bytes) << name.toStdString() << " " << paperName(p).toStdString();
        QFile txt(base + QStringLiteral(".txt"));
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
        // The reading is compared as well as the bytes, so a change in the reader shows up even
        // when the stream has stayed the same.
        EXPECT_EQ(QString::fromUtf8(txt.readAll()), rendered);
    }

    TestWorld world;
    // The system's printers unless a test puts its fakes in their place.
    PrinterDevices printers;
    QString shopType = QStringLiteral("Commerce générale");
};
