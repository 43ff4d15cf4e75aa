/*
 * Gives the payslip and payroll state tests a common ground: a sample payslip, short ways to
 * render it, and readers that turn PDF bytes back into comparable text. A test usually takes
 * march(), changes the fields it is about, passes it to render() and looks for strings in plain()
 * or page by page through checkEveryPage(). Expected labels go through T(), so they follow the
 * same translation tables as the document.
 */
#pragma once

#include "../hr_fixture.h"
#include "foundation/app_translations.h"
#include "hr/bulletin.h"
#include "hr/bulletin_pdf_shared.h"
#include "hr/bulletin_templates.h"
#include "pdf/pdf_fonts.h"
#include "session/api_service.h"
#include "support/pdf_page_check.h"
#include "support/poppler.h"
#include "support/render_finding.h"

#include <gtest/gtest.h>

// The kinds of database calls the tests fail.
using PdfCall = docdb::FaultyClient::Kind;

// What the documents tell the screen while they print: the wait dialog's openings and closings.
class RecordedWait : public ApiFeedback {
public:
    // One list in call order, so comparing it whole also proves the order and that no error was
    // shown in between.
    QStringList calls;
    void showWait() override { calls << QStringLiteral("show"); }
    void closeWait() override { calls << QStringLiteral("close"); }
    void showError(const QString& message, const QString&) override { calls << QStringLiteral("error ") + message; }
};

// The HR world with the French tables and the document fonts.
class PayslipPdfFixture : public HrFixture {
protected:
    // Done in the constructor because derived fixtures override SetUp without calling the one
    // above; the locale and fonts are ready either way.
    PayslipPdfFixture() {
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        (void)pdf::PdfFontTheme::load();
    }

    // What base and rate mean depends on the type: an overtime line holds hours and an hourly
    // amount, a deduction such as the absence an amount and a count.
    static LigneBulletin ligne(const char* libelle, const char* type, double base, double taux, double gain, double retenue) {
        LigneBulletin l;
        l.libelle = QString::fromUtf8(libelle);
        l.type = QString::fromUtf8(type);
        l.base = base;
        l.taux = taux;
        l.gain = gain;
        l.retenue = retenue;
        return l;
    }

    // Awa's March 2025 payslip: base salary, 60 overtime hours at 2 000, three unpaid days and
    // the income tax.
    static Bulletin march() {
        Bulletin b;
        b.id = QStringLiteral("e1_2025_03");
        b.employe.id = QStringLiteral("e1");
        b.employe.nom = QStringLiteral("Awa Camara");
        b.employe.poste = QStringLiteral("Caissière");
        b.employe.departement = QStringLiteral("Ventes");
        b.employe.matricule = QStringLiteral("EMP-007");
        b.employe.typeContrat = QStringLiteral("CDI");
        b.employe.tempsTravail = QStringLiteral("40h");
        b.employe.dateEngagement = QDateTime(QDate(2022, 3, 15), QTime(0, 0));
        b.employe.nomBanque = QStringLiteral("Ecobank");
        b.employe.boutique = docdb::Map{{"id", "B1"},
                                        {"nom", "Boutique Kaloum"},
                                        {"adresse", "Kaloum, Conakry"},
                                        {"telephone", "620112233"},
                                        {"devise", "GNF"},
                                        {"entreprise", docdb::Map{{"id", "E1"}}}};
        b.periode = QStringLiteral("03");
        b.annee = 2025;
        b.dateBulletin = QDateTime(QDate(2025, 3, 31), QTime(18, 0));
        // The lines add up to the stored totals: 352 000 + 155 000 = 507 000 gross, 48 000 + 25
        // 000 = 73 000 deducted, 434 000 net. Sixty hours at 2 000 make 120 000, so the 155 000
        // paid prints as a 129 % premium. Changing a line means changing the totals and the texts
        // that expect them.
        b.lignes = {ligne("Salaire de base", "normal", 352000, 1, 352000, 0),
                    ligne("Heures supplémentaires", "heures_sup", 60, 2000, 155000, 0),
                    ligne("Absence non rémunérée", "deduction", 16000, 3, 0, 48000),
                    ligne("Impôt sur le revenu", "deduction", 352000, 1, 0, 25000)};
        b.totalBrut = 507000;
        b.totalRetenues = 73000;
        b.totalNet = 434000;
        b.heuresTravaillees = 176;
        b.heuresSupplementaires = 60;
        b.congesPayes = 2;
        return b;
    }

    static QByteArray render(const Bulletin& b, int layout = 1, std::optional<QByteArray> logo = std::nullopt) {
        return render(b, BulletinTemplates::byId(layout), std::move(logo));
    }
    // Takes the definition itself, so a test can render an altered copy of a layout, with another
    // head or margin.
    static QByteArray render(const Bulletin& b, const BulletinTemplateDefinition& layout, std::optional<QByteArray> logo = std::nullopt) {
        return BulletinPdfShared::document(BulletinPdfShared::buildContext(b, std::move(logo), layout)).render();
    }
    // Ligatures unfolded, as a reader reads them.
    static QString plain(const QByteArray& pdf) {
        return poppler::squeeze(poppler::text(pdf)).normalized(QString::NormalizationForm_KC);
    }
    // Translates in the locale of the moment, so after a switch the same key gives another text.
    static QString T(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    // A section heading as the page prints it.
    static QString heading(const char* key) { return T(key).toUpper(); }

    // Every page: nothing cut, no raw key; the expected texts on the page of that number.
    static void checkEveryPage(const QByteArray& pdf, const std::map<int, QStringList>& expected, const std::string& what) {
        // Pages count from 1. The assertion leaves this helper only, and the calling test goes on.
        const int pages = poppler::info(pdf).pages;
        ASSERT_GE(pages, 1) << what;
        for (int p = 1; p <= pages; ++p) {
            const auto it = expected.find(p);
            // A page without an entry is still checked, just with no expected text.
            EXPECT_EQ(renders::report(renders::checkPage(pdf, p, it == expected.end() ? QStringList() : it->second)), "")
                << what << ", page " << p;
        }
    }
};
