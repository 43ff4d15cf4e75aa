/*
 * Checks the helpers behind digital products: size texts, file types, uploads and the patch that
 * saves a product's delivery settings. Most cases are tables over plain functions; only the upload
 * test builds a world, with a RecordingStorage that shows what was sent. A patch is a map whose
 * values are either data or a Delete transform, so the tests tell apart a key that is written, one
 * that is deleted and one that is absent.
 */
#include "catalogue/digital_produit_service.h"

#include "digital_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace S = DigitalProduitService;
using docdb::Map;
using docdb::Value;

namespace {
// True only when the key is in the patch and its value is a Delete transform. An absent key gives
// false, because it leaves the stored field as it is.
bool isDelete(const Map& m, const QString& key) {
    const Value* v = m.find(key);
    return v && v->isTransform() && v->toTransform().kind == docdb::Transform::Kind::Delete;
}
// Looks at the top-level values only; a Delete inside a nested map would not be found.
bool holdsDelete(const Map& m) {
    for (const auto& [k, v] : m)
        if (v.isTransform() && v.toTransform().kind == docdb::Transform::Kind::Delete) return true;
    return false;
}
// A lower-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b. It
// has no anchors and no capture groups, so it can be built into the path pattern below without
// shifting the group numbers.
const QRegularExpression kUuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
}  // namespace

TEST(DigitalFormatFileSize, Table) {
    // Zero and negative sizes give an empty text. The unit is chosen before rounding: 1048575
    // bytes is one short of a megabyte, so it stays in KB and 1023.999 is shown as 1024.0. In the
    // last case 104858 / 1048576 is about 0.1, hence 5.1 MB.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, ""}, {-5, ""}, {1, "1 o"}, {1023, "1023 o"}, {1024, "1.0 KB"}, {1536, "1.5 KB"},
        {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5 * 1048576 + 104858, "5.1 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ProduitLivraison::formatFileSize(bytes), text) << bytes;
}

TEST(DigitalNames, ExtensionContentTypeAndMime) {
    struct Case {
        QString name, extension, contentType;
        std::optional<QString> mime;
    };
    // The extension runs from the last dot, in lower case, and may be 12 characters long with its
    // dot. A leading dot starts no extension. The two type lookups differ: .docx and .mov have a
    // content type but no mime, and an unknown extension gives the generic type in one and nothing
    // in the other.
    const std::vector<Case> cases = {
        {"Report.PDF", ".pdf", "application/pdf", QStringLiteral("application/pdf")},
        {"backup.tar.gz", ".gz", "application/octet-stream", std::nullopt},
        {".profile", "", "application/octet-stream", std::nullopt},
        {"notes", "", "application/octet-stream", std::nullopt},
        {"a.abcdefghijkl", "", "application/octet-stream", std::nullopt},   // 13 with the dot
        {"a.abcdefghijk", ".abcdefghijk", "application/octet-stream", std::nullopt},  // 12
        {"livre.EPUB", ".epub", "application/epub+zip", QStringLiteral("application/epub+zip")},
        {"x.docx", ".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", std::nullopt},
        {"clip.MOV", ".mov", "video/quicktime", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S::extensionFor(c.name), c.extension) << c.name.toStdString();
        EXPECT_EQ(S::contentTypeFor(S::extensionFor(c.name), c.name), c.contentType) << c.name.toStdString();
        EXPECT_EQ(S::mimeFor(c.name), c.mime) << c.name.toStdString();
    }
    // Without an extension from the path, the display name decides.
    EXPECT_EQ(S::contentTypeFor(QString(), QStringLiteral("Cours.MP3")), "audio/mpeg");
}

TEST(DigitalUpload, PathContentTypeAndMetadata) {
    TestWorld world;
    signInAs(world, QString(), std::nullopt);
    auto storage = std::make_shared<RecordingStorage>();
    struct Case {
        QString local, display, suffix, contentType;
    };
    const std::vector<Case> cases = {
        {"/tmp/in/Report.PDF", "Report.PDF", ".pdf", "application/pdf"},
        {"/tmp/in/backup.tar.gz", "backup.tar.gz", ".gz", "application/octet-stream"},
        {"/tmp/in/.profile", ".profile", "", "application/octet-stream"},
        {"/tmp/in/a.abcdefghijklm", "a.abcdefghijklm", "", "application/octet-stream"},
        // A dot in a folder is no extension of the file.
        {"/tmp/my.folder/readme", "readme", "", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        const QString path = await(S::uploadAsset(TestWorld::current().session(), storage.get(), c.display, QStringLiteral("e1"), c.local, QStringLiteral("p1")));
        // Group 1 is the UUID and group 2 whatever follows it, so an unwanted suffix shows up in
        // group 2 instead of breaking the match.
        const auto m = QRegularExpression(QStringLiteral("^digital/e1/p1/(%1)(.*)$").arg(kUuid.pattern())).match(path);
        ASSERT_TRUE(m.hasMatch()) << path.toStdString();
        EXPECT_EQ(m.captured(2), c.suffix) << c.local.toStdString();
        // This reference is good only until the next upload, which may move the vector's elements;
        // it is taken anew in each round.
        const auto& put = storage->puts.back();
        EXPECT_EQ(put.path, path);
        EXPECT_EQ(put.localFile, c.local);
        EXPECT_EQ(put.contentType, c.contentType);
        EXPECT_EQ(put.custom.at("display_name"), c.display);
        EXPECT_EQ(put.custom.at("produit_id"), "p1");
    }
    // The index counts from 0, so after five uploads the value 5 refuses the next one. The
    // storage's own error has to reach the caller unchanged.
    storage->failAt = int(storage->puts.size());
    EXPECT_THROW(await(S::uploadAsset(TestWorld::current().session(), storage.get(), "x.pdf", "e1", "/tmp/x.pdf", "p1")), platform::StorageError);
}

TEST(DigitalPatch, CreatingAPhysicalProductWritesFourKeys) {
    // The watermark is asked for but stored as false, since the product is physical. The keys are
    // compared as a list, so their order counts too, and a new product has nothing stored that
    // would need a Delete.
    const Map p = S::buildDigitalPatch(true, QStringLiteral("physique"), {.digitalWatermark = true});
    EXPECT_EQ(p.keys(), (QStringList{K::typeLivraison, K::digitalMaxDownloads, K::digitalExpirationJours, K::digitalWatermark}));
    EXPECT_EQ(p.value(K::digitalWatermark), Value(false));
    EXPECT_FALSE(holdsDelete(p));
    // Any text that is not exactly "digital" or "service" is stored as physical.
    EXPECT_EQ(S::buildDigitalPatch(true, QStringLiteral("Digital")).value(K::typeLivraison), Value("physique"));
}

TEST(DigitalPatch, EditedDigitalProductTurnedPhysicalDeletesItsDigitalKeys) {
    // With isNew false the digital keys may already be stored, so leaving them out would keep
    // them; they have to be deleted, even though the form still holds a mode. The stock is left
    // out so that the stored number stays.
    const Map p = S::buildDigitalPatch(false, QStringLiteral("physique"),
                                       {.modeLivraisonDigital = QStringLiteral("fichier"), .digitalWatermark = true});
    for (const QString& key : {K::modeLivraisonDigital, K::assetsDigitaux, K::formation, K::cleConfig})
        EXPECT_TRUE(isDelete(p, key)) << key.toStdString();
    EXPECT_EQ(p.value(K::digitalWatermark), Value(false));
    EXPECT_FALSE(p.contains(K::stock));
}

TEST(DigitalPatch, ModesAndLimits) {
    struct Case {
        const char* name;
        bool isNew;
        std::optional<QString> mode;
        int downloads, days;
        Value mode_, suivre, stock;  // stock null: no key
        int wantDownloads, wantDays;
    };
    // Downloads are held between 1 and 100 and days between 1 and 3650: 0 and 0 become 1 and 1,
    // while 250 and 5000 become 100 and 3650. An unknown mode falls back to "fichier". Only "cle"
    // tracks stock, and its patch carries no number, since the key import sets the stock from the
    // available keys; the other modes write 0.
    const std::vector<Case> cases = {
        {"new key product", true, QStringLiteral("cle"), 5, 30, "cle", true, Value(), 5, 30},
        {"file, limits low", false, QStringLiteral("fichier"), 0, 0, "fichier", false, 0, 1, 1},
        {"course, limits high", false, QStringLiteral("formation"), 250, 5000, "formation", false, 0, 100, 3650},
        {"unknown mode", true, QStringLiteral("video"), 5, 30, "fichier", false, 0, 5, 30},
    };
    for (const Case& c : cases) {
        // Fields not named here keep their defaults, so the file list and the two maps are empty
        // in every case. Designated initializers have to follow the order in which the fields are
        // declared.
        const Map p = S::buildDigitalPatch(c.isNew, QStringLiteral("digital"),
                                           {.modeLivraisonDigital = c.mode, .digitalMaxDownloads = c.downloads,
                                            .digitalExpirationJours = c.days});
        EXPECT_EQ(p.value(K::modeLivraisonDigital), c.mode_) << c.name;
        EXPECT_EQ(p.value(K::suivreStock), c.suivre) << c.name;
        // Presence is checked apart from the value: a null in the table means that the key must be
        // missing, not that it holds null.
        EXPECT_EQ(p.contains(K::stock), !c.stock.isNull()) << c.name;
        if (!c.stock.isNull()) {
            EXPECT_EQ(p.value(K::stock), c.stock) << c.name;
        }
        EXPECT_EQ(p.value(K::digitalMaxDownloads), Value(c.wantDownloads)) << c.name;
        EXPECT_EQ(p.value(K::digitalExpirationJours), Value(c.wantDays)) << c.name;
        EXPECT_EQ(p.value(K::suivrePeremption), Value(false)) << c.name;
        EXPECT_EQ(p.value(K::passageCuisine), Value(false)) << c.name;
        // Empty lists and maps: deleted on an edited product, absent on a new one.
        for (const QString& key : {K::assetsDigitaux, K::formation, K::cleConfig}) {
            if (c.isNew) {
                EXPECT_FALSE(p.contains(key)) << c.name;
            } else {
                EXPECT_TRUE(isDelete(p, key)) << c.name;
            }
        }
    }
}

TEST(DigitalPatch, CarryOverKeepsOnlyTheUneditedStoredKeys) {
    // The written access type wins over the stored one, and the two fields missing from the new
    // map are carried over. The old url_acces is left behind, so a fixed link does not survive the
    // change to personal links.
    const Map stored{{"type_acces", "lien_fixe"}, {"url_acces", "https://old"}, {"places_max", 20},
                     {"calendrier_url", "https://cal"}};
    const Map written{{"type_acces", "lien_personnel"}};
    const Map out = S::carryOver(written, stored, S::formationKeysKept());
    EXPECT_EQ(out, (Map{{"type_acces", "lien_personnel"}, {"places_max", 20}, {"calendrier_url", "https://cal"}}));
    // With nothing stored there is nothing to carry, and the written map comes back as it was.
    EXPECT_EQ(S::carryOver(written, std::nullopt, S::formationKeysKept()), written);
}
