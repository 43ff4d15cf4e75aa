/*
 * Builds sample sales documents, renders them to PDF and turns the pages into PNG images in the
 * "documents" render folder. The checks only ask that images came out; how the pages look is left
 * to the eye. Each test loops over the fallback and English locales and puts the fallback back at
 * the end, because the locale is shared by the whole process. The invoice and delivery tests first
 * store the shop document that their orders point to by id, while the account receipts are built
 * directly from a shop and a movement.
 */
#include "documents/pdf_bon_livraison_api.h"
#include "documents/pdf_compte_client_recu_api.h"
#include "documents/pdf_invoice_api.h"
#include "documents/pdf_invoice_brouillon_api.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "invoice_fixture.h"
#include "platform/key_value_store.h"
#include "support/poppler.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/render_dir.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <iostream>

using namespace invoice_fixture;

namespace {
// Draws a few strokes and returns them as a PNG data URI, the form in which these tests store a
// signature on the shop.
QString signatureBase64() {
    QImage img(300, 120, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(QColor(20, 40, 140), 6));
    p.drawLine(20, 90, 120, 30);
    p.drawLine(120, 30, 180, 95);
    p.drawLine(180, 95, 280, 20);
    // Painting must be finished before the image is saved.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}
}  // namespace

// Renders each kind of document in both languages for a person to look at.
TEST(InvoiceRenders, InvoiceProFormaCreditNoteAndReceiptInBothLanguages) {
    TestWorld world;
    Map shopDoc = shopCopy();
    // The signature and the bank go only into the stored shop, not into the copy inside the order,
    // so they can reach the page only through loadSources.
    shopDoc.insert("signature", signatureBase64());
    shopDoc.insert("banque", "Banque Islamique de Guinée");
    await(world.db().doc(QStringLiteral("boutiques/b1")).set(shopDoc));
    // Ten of the sugar reach its seuil_gros of 10, so the unit price rule takes 11000 instead of
    // 12000.
    const Array lines{line("Riz parfumé 25 kg", 2, 250000), line("Huile végétale 5 L", 3, 65000),
                      line("Sucre en morceaux", 10, 12000, {{"prix_gros", 11000}, {"seuil_gros", 10}})};
    const Map base{{"lignes", lines}, {"montant_total", 822000}, {"montant_tva", 125000}, {"montant_payer", 600000},
                   {"credit", 222000}, {"reduction", 10000}, {"reduction_source", "remise"}};
    // 400000 and 200000 add up to the 600000 in montant_payer; the second one is the payment the
    // receipt is for.
    const Array payments{payment(400000), payment(200000, "Chèque", {{"no_cheque", "CH-778"}})};
    struct Kind {
        const char* name;
        Map extra;
        bool receipt;
    };
    // The kind follows from the order's fields: pro_format for a pro forma, a historique for a
    // credit note. The receipt is an ordinary order printed for one of its payments.
    const Kind kinds[] = {
        {"invoice", {}, false},
        {"pro_forma", {{"pro_format", true}}, false},
        {"credit_note", {{"historique", order()}}, false},
        {"receipt", {{"paiements", payments}}, true},
    };
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // The page labels follow AppTranslations, but the amount in words follows the stored
        // locale key, so both are switched.
        world.kv().write(LocalKeys::locale, locale);
        for (const Kind& k : kinds) {
            // A fresh copy each time, so that one kind's fields do not carry over to the next.
            Map extra = base;
            for (const auto& [key, v] : k.extra) extra.insert(key, v);
            const Commande c = commande(extra);
            const InvoiceSources sources = await(PdfInvoiceApi::loadSources(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, c));
            // A receipt needs the payment and its zero-based position together; with only one of
            // them the ordinary invoice is drawn.
            const std::optional<Map> p = k.receipt ? std::optional<Map>(payments[1].toMap()) : std::nullopt;
            const QByteArray bytes =
                PdfInvoiceApi::generateDocument(c, sources, p, k.receipt ? std::optional<qsizetype>(1) : std::nullopt).render();
            const QString prefix = QDir(renders::renderDir("documents")).filePath(QStringLiteral("%1_%2").arg(QString::fromUtf8(k.name), locale));
            EXPECT_FALSE(poppler::toPng(bytes, prefix).isEmpty()) << k.name;
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    std::cout << "document renders: " << renders::renderDir("documents").toStdString() << std::endl;
}

TEST(InvoiceRenders, DeliveryNoteAndOrderFormInBothLanguages) {
    TestWorld world;
    Map shopDoc = shopCopy();
    // Stored on the shop document only; the copy in the order lacks it.
    shopDoc.insert("signature_commercial", signatureBase64());
    await(world.db().doc(QStringLiteral("boutiques/b1")).set(shopDoc));
    const Array lines{line("Riz parfumé 25 kg", 2, 250000), line("Huile végétale 5 L", 3, 65000)};
    const Commande c = commande({{"lignes", lines}, {"date_livraison", QDateTime(QDate(2026, 3, 7), QTime(11, 0))}});
    // Lines of 695000, less 5000, plus 81000 of VAT make the 771000 of montant_total.
    Map draft{{"numero_commande", "BR00123"}, {"date_creation", QDateTime(QDate(2025, 3, 5), QTime(9, 5))},
              {"statut", "finalisee"}, {"lignes", lines}, {"boutique", shopCopy()}, {"total_tva", 81000},
              {"reduction", 5000}, {"reduction_source", "remise"}, {"montant_total", 771000},
              {"client", Map{{"nom", "Mariama Camara"}, {"telephone", "+224 621 11 22 33"}, {"adresse", "Dixinn"}}}};
    const CommandeBrouillon b = CommandeBrouillon::fromJson("d1", draft, world.clock);
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        const pdf::Document note = await(PdfBonLivraisonApi::generateDocument(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}, c));
        EXPECT_FALSE(poppler::toPng(note.render(), QDir(renders::renderDir("documents")).filePath("delivery_note_" + locale)).isEmpty());
        const pdf::Document form = await(PdfInvoiceBrouillonApi::generateDocument(world.db(), world.guard(), world.http(), b));
        EXPECT_FALSE(poppler::toPng(form.render(), QDir(renders::renderDir("documents")).filePath("order_form_" + locale)).isEmpty());
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST(InvoiceRenders, AccountReceiptsA4AndRollInBothLanguages) {
    TestWorld world;
    const Boutique shop = Boutique::fromJson(QStringLiteral("b1"), shopCopy());
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const char* type : {"depot", "retrait"}) {
            // Only the type differs between the two movements, so their renders can be compared
            // side by side.
            const MouvementCompteClient m = MouvementCompteClient::fromJson(
                "ab12-cd34-ef56-7890", {{"type", type}, {"montant", 50000}, {"solde_apres", 125000},
                                        {"client", Map{{"nom", "Mariama Camara"}}},
                                        {"date", QDateTime(QDate(2024, 1, 31), QTime(15, 45))},
                                        {"note", "Avance sur commande"}, {"utilisateur", Map{{"nom", "Aïssatou"}}}}, world.clock);
            const QString base = QStringLiteral("account_%1_%2").arg(QString::fromUtf8(type), locale);
            EXPECT_FALSE(poppler::toPng(PdfCompteClientRecuApi::buildA4(shop, m, QString()).render(), QDir(renders::renderDir("documents")).filePath(base + "_a4")).isEmpty());
            // Built from the same movement as the A4 receipt; the suffix keeps the two renders
            // apart.
            EXPECT_FALSE(poppler::toPng(PdfCompteClientRecuApi::buildThermal(shop, m, PdfCompteClientRecuApi::rollFormat(), QString()).render(),
                                        QDir(renders::renderDir("documents")).filePath(base + "_roll"), 110)
                             .isEmpty());
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
