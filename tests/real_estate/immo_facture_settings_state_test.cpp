// The real-estate opening of the invoice settings: the required title, the stored stamp kept
// as it is unless another is picked, a picked photo bounded to 800 pixels a side, the footer's
// line breaks, and the save asked of the documents' right or the shop settings'.
#include "../shop_admin/fake_currency_archiver.h"
#include "real_estate/immo_facture_settings_state.h"
#include "real_estate_fixture.h"
#include "session/callable_functions.h"
#include "shop_admin/shop_settings_service.h"
#include "support/fake_file_picker.h"
#include "support/png_bytes.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using docdb::Map;
using docdb::Value;

namespace {

// Answers every call with an empty map; the service needs one to be built, and these tests judge
// by the stored document.
class IfssCallable : public CallableFunctions {
public:
    QCoro::Task<Map> call(QString, Map) override { co_return Map{}; }
};

class ImmoFactureSettingsStateTest : public RealEstateFixture {
protected:
    // The shop's document as stored, with the stamp given (Base64 text) when there is one.
    Boutique storedShop(std::optional<QString> signature = std::nullopt) {
        // The map is both written and parsed, so the state starts from exactly what the database
        // holds. The known title and footer give later checks something to compare with.
        Map m = shop().toDocumentJson();
        m.insert("titre_gerant", "Le Gerant");
        m.insert("pied_facture", "Ancien pied");
        if (signature) m.insert("signature", *signature);
        set("boutiques/B1", m);
        return Boutique::fromJson("B1", m);
    }
    Map stored() { return get("boutiques/B1").data(); }
    QString pickable(const QByteArray& bytes) {
        // The counter gives a new name on each call, cachet1.png and then cachet2.png, so a second
        // picture does not overwrite the first.
        const QString path = dir.filePath(QStringLiteral("cachet%1.png").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    ImmoFactureSettingsState::Outcome save(ImmoFactureSettingsState& st) {
        // Pending writes are settled even after a refused save, so that a write made by mistake
        // would be seen by stored().
        auto out = await(st.save());
        settleWrites();
        return out;
    }

    IfssCallable callable;
    FakeCurrencyArchiver archive;
    // Constructed from callable and archive, so both stay declared above it.
    ShopSettingsService service{world.sessionServices(), session, callable, archive};
    FakeFilePicker picker;
    QTemporaryDir dir;
    int files = 0;
};

}  // namespace

TEST_F(ImmoFactureSettingsStateTest, AnEmptyTitleIsRefusedAndNothingIsWritten) {
    const Boutique shop = storedShop();
    const Map before = stored();
    ImmoFactureSettingsState st(service, picker, shop);
    EXPECT_EQ(st.titreGerant(), "Le Gerant");
    EXPECT_TRUE(st.titreError().isEmpty());
    // Blanks alone count as an empty title.
    st.setTitreGerant(QStringLiteral("   "));
    EXPECT_FALSE(st.titreError().isEmpty());
    EXPECT_FALSE(save(st).saved);
    // The whole document is compared, so a save that wrote the other fields and left out the title
    // would fail too.
    EXPECT_EQ(stored(), before);
}

TEST_F(ImmoFactureSettingsStateTest, AStoredStampIsShownAndKeptAsItIsAndTheFooterKeepsItsBreaks) {
    const QString stamp = QString::fromLatin1(pngBytes(Qt::darkBlue, QSize(300, 120)).toBase64());
    ImmoFactureSettingsState st(service, picker, storedShop(stamp));
    ASSERT_TRUE(st.stamp());
    EXPECT_EQ(QImage::fromData(*st.stamp()).size(), QSize(300, 120));
    st.setNomGerant(QStringLiteral("Awa Diallo"));
    st.setPiedFacture(QStringLiteral("Merci de votre confiance.\nPaiement à réception."));
    const ImmoFactureSettingsState::Outcome out = save(st);
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    EXPECT_EQ(out.title, "Enregistré");
    EXPECT_EQ(out.message, "Les paramètres de facture immobilier ont été mis à jour.");
    // The same Base64 text, not merely the same picture: an untouched stamp must not be decoded
    // and encoded again.
    EXPECT_EQ(stored().value("signature"), Value(stamp));
    EXPECT_EQ(stored().value("pied_facture"), Value("Merci de votre confiance.\nPaiement à réception."));
    EXPECT_EQ(stored().value("nom_gerant"), Value("Awa Diallo"));
    ASSERT_TRUE(out.shop);
    EXPECT_EQ(out.shop->nomGerant, QStringLiteral("Awa Diallo"));
}

TEST_F(ImmoFactureSettingsStateTest, ACancelledPickKeepsTheStampAndAPhotoIsStoredAsABoundedPng) {
    const QString stamp = QString::fromLatin1(pngBytes(Qt::darkBlue, QSize(40, 20)).toBase64());
    ImmoFactureSettingsState st(service, picker, storedShop(stamp));
    picker.answerCancel();
    await(st.pickStamp());
    EXPECT_FALSE(st.picked());
    EXPECT_EQ(QImage::fromData(*st.stamp()).size(), QSize(40, 20));
    // The longer side decides the scale: 800 / 4000 is 0.2, so 3000 becomes 600 and the
    // proportions hold.
    picker.answerPath(pickable(pngBytes(Qt::red, QSize(4000, 3000))));
    await(st.pickStamp());
    EXPECT_TRUE(st.picked());
    ASSERT_TRUE(save(st).saved);
    QImage image;
    // The format is named so that bytes of another kind fail to load.
    ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(stored().value("signature").toString().toLatin1()), "PNG"));
    EXPECT_EQ(image.size(), QSize(800, 600));
}

TEST_F(ImmoFactureSettingsStateTest, AStoredSignatureThatIsNoPictureShowsNoneAndIsLeftUntouched) {
    ImmoFactureSettingsState st(service, picker, storedShop(QStringLiteral("https://exemple.gn/cachet.png")));
    // A link does not decode to a picture, so there is no stamp to show. The save must still leave
    // the field as it was; writing the absent stamp would erase the value.
    EXPECT_FALSE(st.stamp());
    ASSERT_TRUE(save(st).saved);
    EXPECT_EQ(stored().value("signature"), Value("https://exemple.gn/cachet.png"));
}

TEST_F(ImmoFactureSettingsStateTest, TheDocumentsRightSavesAndARoleWithNeitherIsRefused) {
    struct Case {
        QStringList rights;
        bool saved;
    };
    // Either right is enough by itself. The last case holds two real-estate rights, neither of
    // them one that saves.
    const std::vector<Case> cases{
        {{"genererDocumentsImmobiliers"}, true},
        {{"ajouterModifierPointDeVente"}, true},
        {{"consulterDocumentsImmobiliers", "gererActeurs"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights.join(",").toStdString());
        signInWith(c.rights);
        // storedShop() runs again for each case and puts the footer back to "Ancien pied";
        // otherwise the refused case would find the text saved by the case before it.
        ImmoFactureSettingsState st(service, picker, storedShop());
        st.setPiedFacture(QStringLiteral("Nouveau pied"));
        const ImmoFactureSettingsState::Outcome out = save(st);
        EXPECT_EQ(out.saved, c.saved);
        EXPECT_EQ(stored().value("pied_facture"), Value(c.saved ? "Nouveau pied" : "Ancien pied"));
        if (!c.saved) {
            EXPECT_FALSE(out.message.isEmpty());
        }
    }
}
