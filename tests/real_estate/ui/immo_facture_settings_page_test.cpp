// The real-estate invoice settings sheet in both languages at desktop and phone widths: its
// translated labels, the stamp's invitation or picture, a save that answers the shop and closes,
// and the shop settings' own footer sheet showing what it saved.
#include "../../shop_admin/fake_currency_archiver.h"
#include "immo_acteur_screens_fixture.h"
#include "real_estate/immo_facture_settings_state.h"
#include "real_estate/ui/immo_facture_settings_page.h"
#include "session/callable_functions.h"
#include "shop_admin/shop_settings_service.h"
#include "support/png_bytes.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using docdb::Map;

namespace {

// Answers any call at once with an empty map. The settings service needs such an object to be
// built.
class IfspCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString, Map) override { co_return Map{}; }
};

// The page works against a real settings service over the test store, so a save can be followed
// down to the shop's document.
class ImmoFactureSettingsPageTest : public ImmoActeurScreensFixture {
protected:
    // Stores the shop and returns it parsed from the same map, so the page and the store start out
    // equal. Without a signature argument that key is left as shop() gives it.
    Boutique storedShop(std::optional<QString> signature = std::nullopt) {
        Map m = shop().toDocumentJson();
        m.insert("titre_gerant", "Le Gerant");
        if (signature) m.insert("signature", *signature);
        set("boutiques/B1", m);
        return Boutique::fromJson("B1", m);
    }

    IfspCallable callable;
    FakeCurrencyArchiver archive;
    // Built from the callable and the archiver, so it must be declared after them.
    ShopSettingsService service{world.sessionServices(), session, callable, archive};
};

}  // namespace

TEST_F(ImmoFactureSettingsPageTest, TheSheetShowsItsTranslatedLabelsAndTheStampInBothLanguages) {
    // The stamp is kept in the shop's document as text, a PNG in base64. A wide picture, 300 by
    // 120, is used.
    const QString stamp = QString::fromLatin1(pngBytes(Qt::darkBlue, QSize(300, 120)).toBase64());
    for (const char* locale : {"fr_FR", "en_US"}) {
        AppTranslations::setLocale(QString::fromLatin1(locale));
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString w = QString::number(size.width()) + "_" + locale;
            QStringList labels;
            // Looked up after the locale is set, so the labels expected are those of the current
            // pass.
            for (const char* key : {"immo_invoice_settings_title", "immo_invoice_signatory", "immo_invoice_stamp", "immo_invoice_footer",
                                    "signatory_title", "signatory_name", "invoice_footer_note"})
                labels << AppTranslations::tr(QString::fromLatin1(key));
            const QList<renders::Accepted> fixture{{"titre_gerant", "the fixture's own title"}};
            // The empty last argument means nobody waits for the saved shop; this test saves
            // nothing.
            ImmoFactureSettingsPage empty(uiSources(&service), service, {storedShop()}, nav, {});
            showAt(empty, size);
            EXPECT_FALSE(empty.showsStamp());
            shoot(empty, "facture_settings_" + w, {labels + QStringList{AppTranslations::tr("immo_invoice_stamp_invite")}, {"immoFactureCachet"}, fixture});
            // storedShop() writes the same document again, now with the stamp. The labels must not
            // change, but the picture takes the place of the invitation.
            ImmoFactureSettingsPage withStamp(uiSources(&service), service, {storedShop(stamp)}, nav, {});
            showAt(withStamp, size);
            EXPECT_TRUE(withStamp.showsStamp());
            shoot(withStamp, "facture_settings_cachet_" + w, {labels, {"immoFactureCachetImage"}, fixture});
        }
    }
}

TEST_F(ImmoFactureSettingsPageTest, ASaveAnswersTheShopAsSavedAndAnEmptyTitleKeepsTheSheet) {
    std::optional<Boutique> answered;
    // An empty optional means the page has not answered, which is how a refused save is
    // recognised.
    ImmoFactureSettingsPage page(uiSources(&service), service, {storedShop()}, nav, [&](Boutique b) { answered = std::move(b); });
    showAt(page, renders::desktop);
    auto* titre = page.findChild<QLineEdit*>("titre_gerant");
    ASSERT_TRUE(titre);
    // Two spaces count as an empty title: no answer and no step back, so the user keeps the sheet
    // and what was typed.
    titre->setText("  ");
    page.save();
    settlePosted();
    EXPECT_FALSE(answered);
    EXPECT_EQ(nav.backs, 0);
    titre->setText("La Gérante");
    auto* pied = page.findChild<QPlainTextEdit*>("pied_facture");
    ASSERT_TRUE(pied);
    // Two lines, to show that the line break survives both the answer and the store.
    pied->setPlainText("Merci.\nA bientôt.");
    page.save();
    // The answer comes later than save() returns, so its contents are read after this wait.
    waitOrFail([&] { return answered.has_value(); }, "the answer");
    EXPECT_EQ(nav.backs, 1);
    EXPECT_EQ(answered->titreGerant, "La Gérante");
    EXPECT_EQ(answered->piedFacture, QStringLiteral("Merci.\nA bientôt."));
    settleWrites();
    // Reads the document itself, since a correct answer alone would not prove that the footer was
    // stored.
    EXPECT_EQ(get("boutiques/B1").data().value("pied_facture"), docdb::Value("Merci.\nA bientôt."));
}
