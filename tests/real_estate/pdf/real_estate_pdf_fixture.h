/*
 * Fixes the language, fonts and date a document is rendered with, builds the sample shop, flat,
 * tenant and lease, and turns finished PDF bytes into something a test can assert on. The builders
 * return fresh values, so a test may change its copy freely. Bytes go through flat and then
 * expectIn for wording, through imageCount for pictures, or through expectClean for a check of one
 * page. The two readers that run outside tools work from the bytes alone and need nothing from the
 * builders.
 */
#pragma once

#include "../real_estate_fixture.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_fonts.h"
#include "real_estate/contrat_location.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"
#include "support/pdf_page_check.h"
#include "support/poppler.h"
#include "support/render_finding.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

// Shop B1 of a GNF enterprise, a flat leased to Awa Camara, and the PDFs read back as one line.
class RealEstatePdfFixture : public RealEstateFixture {
protected:
    RealEstatePdfFixture() {
        // The language is static state, so it is set again for each test in case an earlier one
        // changed it.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        (void)pdf::PdfFontTheme::load();
        // Makes "today" 05/03/2025, the date expected where a document has none of its own.
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }

    // E-mail, bank details and footer text are left unset, so a test that wants them printed must
    // add them.
    static Boutique shop(const QString& devise = QStringLiteral("GNF")) {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.adresse = QStringLiteral("Rue 5, Kaloum, Conakry");
        b.telephone = QStringLiteral("620112233");
        b.entreprise = docdb::Map{{"id", "E1"}, {"entreprise", "Kaloum Immobilier SA"}};
        b.devise = devise;
        b.titreGerant = QStringLiteral("Directeur");
        b.nomGerant = QStringLiteral("Mamadou Diallo");
        return b;
    }
    static docdb::Map bien() {
        return docdb::Map{{"id", "p1"},          {"nom", "Villa Ratoma"},    {"type", "Appartement"}, {"affectation", "logement"},
                          {"adresse", "Rue KA-020"}, {"quartier", "Taouyah"}, {"ville", "Ratoma"},     {"nombre_pieces", 4}};
    }
    static docdb::Map locataire() {
        return docdb::Map{{"id", "a1"},        {"prenom", "Awa"}, {"nom", "Camara"}, {"telephone", "622000111"},
                          {"adresse", "Kipé"}, {"numero_piece_identite", "GN-778812"}};
    }
    // 1 March 2025 to 28 February 2026 is exactly the twelve months of duree, the last day
    // included. Charges are zero, so a test about the split has to set them.
    static ContratLocation bail() {
        ContratLocation c;
        c.id = QStringLiteral("c1");
        c.reference = QStringLiteral("CTR202500001");
        c.bien = bien();
        c.locataire = locataire();
        c.dateDebut = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        c.dateFin = QDateTime(QDate(2026, 2, 28), QTime(0, 0));
        c.duree = 12;
        c.periodicitePaiementMois = 3;
        c.loyerMensuel = 1200000;
        c.chargesMensuelles = 0;
        return c;
    }

    // The whole text on one line: paragraphs wrap wherever the page makes them.
    static QString flat(const QByteArray& pdf) {
        // This normalisation turns ligatures into their letters and non-breaking spaces into plain
        // ones; without it "1 500 000" typed with ordinary spaces might not match.
        QString t = poppler::text(pdf, false).normalized(QString::NormalizationForm_KC);
        // Poppler ends a page with a form feed; as a blank it keeps the words on both sides apart.
        t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar(0x0C), QLatin1Char(' '));
        return poppler::squeeze(t);
    }
    // Plain case-sensitive substring search that goes on after a miss, so one run reports all the
    // wrong texts.
    static void expectIn(const QString& text, const QStringList& present, const QStringList& absent = {}) {
        for (const QString& p : present)
            EXPECT_TRUE(text.contains(p)) << "missing: " << p.toStdString() << "\nin: " << text.toStdString();
        for (const QString& a : absent) EXPECT_FALSE(text.contains(a)) << "present: " << a.toStdString();
    }
    // The pictures drawn in the document, as pdfimages lists them.
    static int imageCount(const QByteArray& pdf) {
        QTemporaryFile file;
        // No real count is negative, so a failed temporary file cannot pass for a document without
        // pictures.
        if (!file.open()) return -1;
        file.write(pdf);
        // Another process opens the file by name, so the bytes must leave the buffer first.
        file.flush();
        const QStringList lines = QString::fromUtf8(poppler::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file.fileName()}))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A picture with its transparency is listed twice, as "image" and as "smask".
        return int(std::count_if(lines.begin(), lines.end(), [](const QString& l) {
            // The third column holds the kind. The heading has "type" there, and the size test
            // drops lines too short to have one.
            const QStringList columns = l.simplified().split(QLatin1Char(' '));
            return columns.size() > 2 && columns.at(2) == QLatin1String("image");
        }));
    }
    static void expectClean(const QByteArray& pdf, int page, const QStringList& expected) {
        const QList<renders::Finding> findings = renders::checkPage(pdf, page, expected);
        EXPECT_TRUE(findings.isEmpty()) << renders::report(findings);
    }
};
