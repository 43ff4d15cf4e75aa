/*
 * Checks how a shop's web pictures reach public storage. A logo held inline, as a data address or
 * bare Base64, is uploaded and its text replaced by the download address, while settings with
 * nothing to upload come back unchanged. A picture picked by the user is stored under a path made
 * of folder, prefix, clock time and extension. A recording storage keeps each successful put and
 * derives the address from the path, and a fake clock fixes the time, so the tests can work out
 * the exact path and address. The two entry points differ on failure: the logo step falls back to
 * the old settings, the picked picture passes the error on.
 */
#include "clock/clock.h"
#include "errors/error.h"
#include "platform/file_storage.h"
#include "session/boutique.h"
#include "shop_admin/storefront_logo_service.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
namespace L = StorefrontLogoService;

namespace {

// Keeps what is put; an address per path; fails every put when asked to.
struct LogoRecordingStorage : platform::FileStorage {
    struct Put {
        QString path;
        QByteArray bytes;
        QString contentType;
    };
    // The failure is thrown before the put is recorded, so puts holds successful uploads only.
    QCoro::Task<void> putBytes(QString path, QByteArray bytes, QString contentType, platform::StorageCustomMetadata) override {
        if (failing) throw platform::StorageError(QStringLiteral("unavailable"), QStringLiteral("offline"));
        puts.push_back({path, bytes, contentType});
        co_return;
    }
    // Uploads are expected to go through putBytes(); one made from a file would raise an error
    // here instead of passing unnoticed. The co_return after the throw keeps this a coroutine.
    QCoro::Task<void> putFile(QString, QString, QString, platform::StorageCustomMetadata) override {
        throw platform::StorageError(QStringLiteral("unimplemented"), QString());
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
    QCoro::Task<platform::StorageMetadata> metadata(QString path) override { co_return platform::StorageMetadata{path, {}, 0, {}, {}}; }
    QCoro::Task<QString> downloadUrl(QString path) override { co_return QStringLiteral("https://files.test/") + path + "?token=t"; }
    std::vector<Put> puts;
    bool failing = false;
};

// The logo is a Value and not a string, so a case can store either an empty text or a null.
Boutique shopWithLogo(const QString& id, const Value& logo) {
    return Boutique::fromJson(id, Map{{"nom", "Boutique"}, {"entreprise", Map{{"id", "E1"}}}, {"logo", logo}});
}

SiteWebBoutique siteWithLogo(const Value& logo) {
    return SiteWebBoutique::fromJson(Map{{"actif", true}, {"logo", logo}}, std::nullopt, false);
}

// The length is given explicitly: eight bytes of PNG signature and the five of "-logo" make 13. It
// is no complete picture, so the tests rely on the bytes being passed on as they are.
const QByteArray kPng("\x89PNG\r\n\x1a\n-logo", 13);

}  // namespace

TEST(StorefrontLogo, AnInlineLogoIsUploadedOnceAndAnAddressIsLeftAlone) {
    platform::FakeClock clock;
    const QString base64 = QString::fromLatin1(kPng.toBase64());
    EXPECT_EQ(L::decodeLogoBytes("data:image/png;base64," + base64), kPng);
    EXPECT_EQ(L::decodeLogoBytes(base64), kPng);
    EXPECT_FALSE(L::decodeLogoBytes("https://cdn.test/logo.png").has_value());
    EXPECT_FALSE(L::decodeLogoBytes("pas du base64 !").has_value());

    struct Case {
        const char* name;
        QString shopId;
        Value shopLogo;
        Value siteLogo;
        std::optional<QByteArray> uploaded;  // none: the settings unchanged
    };
    // The site's own logo comes before the shop's: with an https address on the site, the shop's
    // Base64 is not uploaded. The shop's id is trimmed, so " B1 " is stored under site_web/B1, and
    // an id that is blank after trimming stops the upload.
    const std::vector<Case> cases = {
        {"a data address of the site", "B1", Value(""), Value("data:image/png;base64," + base64), kPng},
        {"the bare Base64 of the shop", " B1 ", Value(base64), Value(), kPng},
        {"an https logo", "B1", Value(base64), Value("https://cdn.test/logo.png"), std::nullopt},
        {"not Base64", "B1", Value(""), Value("pas du base64 !"), std::nullopt},
        {"no logo anywhere", "B1", Value(""), Value(), std::nullopt},
        {"no shop id", " ", Value(""), Value(base64), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogoRecordingStorage files;
        const SiteWebBoutique site = siteWithLogo(c.siteLogo);
        const SiteWebBoutique out = await(L::ensurePublicLogo(files, clock, shopWithLogo(c.shopId, c.shopLogo), site));
        if (!c.uploaded) {
            EXPECT_TRUE(files.puts.empty());
            // The whole of the settings is compared, not just the logo, so a skipped upload may
            // not alter any other field either.
            EXPECT_EQ(out.toJson(), site.toJson());
            continue;
        }
        ASSERT_EQ(files.puts.size(), 1u);
        // The clock stays where it is during the upload, so reading it afterwards gives the same
        // milliseconds the path was built with.
        const QString path = "site_web/B1/logo_" + QString::number(clock.nowMs()) + ".png";
        EXPECT_EQ(files.puts[0].path, path);
        EXPECT_EQ(files.puts[0].bytes, *c.uploaded);
        EXPECT_EQ(files.puts[0].contentType, "image/png");
        EXPECT_EQ(out.logo, "https://files.test/" + path + "?token=t");
    }
    // A failed upload publishes the settings as they were.
    LogoRecordingStorage failing;
    failing.failing = true;
    const SiteWebBoutique inline_ = siteWithLogo(Value(base64));
    EXPECT_EQ(await(L::ensurePublicLogo(failing, clock, shopWithLogo("B1", Value("")), inline_)).toJson(), inline_.toJson());
}

TEST(StorefrontLogo, APickedPictureIsStoredUnderItsKnownExtension) {
    platform::FakeClock clock;
    const QString ms = QString::number(clock.nowMs());
    struct Case {
        L::ImageFile file;
        QString extension, contentType;
    };
    // Each row leaves one usable source for the extension: the name, the path, the content type,
    // or nothing, which gives jpg. A dot in a folder such as images.d does not count, and an
    // unlisted extension such as heic gives way to the content type. "jpeg" is kept as written,
    // though its content type is the same as that of "jpg".
    const std::vector<Case> cases = {
        {{"PHOTO.JPG", "/tmp/x", std::nullopt, "jpeg"}, "jpg", "image/jpeg"},
        {{"scan", "/home/a/images.d/scan.PNG", std::nullopt, "png"}, "png", "image/png"},
        {{"scan", "/home/a/images.d/scan", QStringLiteral("image/webp"), "webp"}, "webp", "image/webp"},
        {{"photo.heic", "", QStringLiteral("IMAGE/PNG"), "png"}, "png", "image/png"},
        {{"photo.jpeg", "", std::nullopt, "jpeg"}, "jpeg", "image/jpeg"},
        {{"photo", "", std::nullopt, "raw"}, "jpg", "image/jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name.toStdString());
        EXPECT_EQ(L::safeImageExtension(c.file), c.extension);
        LogoRecordingStorage files;
        const QString url = await(L::uploadSiteWebImage(files, clock, "hero", c.file, "site_web/B1"));
        ASSERT_EQ(files.puts.size(), 1u);
        EXPECT_EQ(files.puts[0].path, "site_web/B1/hero_" + ms + "." + c.extension);
        EXPECT_EQ(files.puts[0].contentType, c.contentType);
        EXPECT_EQ(url, "https://files.test/" + files.puts[0].path + "?token=t");
    }
    // An empty picture stores nothing; a storage failure reaches the caller.
    LogoRecordingStorage files;
    // The try block is used instead of EXPECT_THROW because the error's key and detail are checked
    // as well; ADD_FAILURE is reached only if nothing was thrown.
    try {
        await(L::uploadSiteWebImage(files, clock, "logo", L::ImageFile{"vide.png", "", std::nullopt, {}}, "site_web_entreprise/E1"));
        ADD_FAILURE() << "an empty picture was taken";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), L::emptyImageKey);
        EXPECT_EQ(e.detail(), "Image vide");
    }
    EXPECT_TRUE(files.puts.empty());
    files.failing = true;
    // The picture has one byte, so it passes the check for emptiness and the error really comes
    // from the storage.
    EXPECT_THROW(await(L::uploadSiteWebImage(files, clock, "logo", L::ImageFile{"a.png", "", std::nullopt, "x"}, "site_web/B1")),
                 platform::StorageError);
}
