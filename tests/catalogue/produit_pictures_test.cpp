/*
 * Covers product pictures from address to pixels: which addresses count as a real picture, how
 * background removal replaces one, and how the loader fetches, caches and shrinks them. Removal
 * runs in a strict order, in which the service's reply must be uploaded before the product record
 * is patched, so a failure part-way leaves the record alone. The loader answers storage and
 * placeholder addresses locally and goes to the network only for the others. Loopback servers and
 * a fake HTTP client count requests, because much of what is promised here is that no request, or
 * no second one, is made.
 */
#include "catalogue/produit_image_loader.h"
#include "catalogue/produit_pictures.h"

#include "catalogue_world.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "support/fake_http_client.h"
#include "support/file_modes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;
namespace Setting = platform::Setting;

namespace {
// A well-formed https address, refused as a product picture only because the settings name it as
// the sample.
const QString kSample = QStringLiteral("https://shop.example/dellxps13.jpg");
}  // namespace

TEST(ProduitPictures, WhichAddressesArePictures) {
    CatalogueWorld w;
    w.world.setSetting(Setting::sampleProductImageUrl, kSample);
    // The inner call stores the object and waits for it before its path reaches downloadUrl, so
    // the address is asked for an object that already exists.
    const QString stored = await(w.storage->downloadUrl([&] {
        await(w.storage->putBytes("images/produits/p1.jpg", "jpeg", "image/jpeg"));
        return QStringLiteral("images/produits/p1.jpg");
    }()));
    // Web addresses and those issued by the storage pass, with blanks around them ignored. A bare
    // storage path, a local path and a file address are refused, as are the sample and the
    // placeholder, so neither of these is taken for a picture of the product.
    struct Case {
        std::optional<QString> url;
        bool valid;
    } cases[] = {
        {QStringLiteral("  https://cdn.example/p1.jpg  "), true},
        {QStringLiteral("http://cdn.example/p1.jpg"), true},
        {stored, true},
        {std::nullopt, false},
        {QStringLiteral("   "), false},
        {QStringLiteral("images/produits/p1.jpg"), false},
        {QStringLiteral("/home/awa/p1.jpg"), false},
        {QStringLiteral("file:///home/awa/p1.jpg"), false},
        {QStringLiteral(" ") + kSample + QStringLiteral(" "), false},
        {ProduitDefaults::placeholderImage, false},
    };
    // Built once the sample address is set; built earlier, it could miss the address that the
    // sample case depends on.
    const auto addresses = ProduitPictures::PictureAddresses::of(w.world.settings(), w.storage.get());
    for (const Case& c : cases)
        EXPECT_EQ(ProduitPictures::isValidProductImageUrl(c.url, addresses), c.valid) << c.url.value_or("(none)").toStdString();
}

TEST(ProduitPictures, PlaceholderIconAndRingSizes) {
    using O = std::optional<double>;
    // The icon is 45 % of the smaller known side and at least 14: 48 gives 21.6, 200 × 60 gives
    // 27, while 30 × 120 would give 13.5 and is raised to 14. With no side known it is 32. The
    // ring is 20 for a smaller side of 48 and 24 for one of 56 or when no side is known.
    struct Case {
        O height, width;
        double icon;
        int ring;
    } cases[] = {
        {48, 48, 21.6, 20}, {20, O(), 14, 20}, {O(), O(), 32, 24}, {200, 60, 27, 24},
        {O(), 56, 25.2, 24}, {30, 120, 14, 20},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ProduitPictures::placeholderIconSize(c.height, c.width), c.icon);
        EXPECT_EQ(ProduitPictures::loadingIndicatorSize(c.height, c.width), c.ring);
    }
    EXPECT_EQ(ProduitPictures::loadedShare(50, 200), 0.25);
    // A total of -1 means the length is unknown, and more bytes than announced makes the total
    // meaningless. Both give no share instead of a number outside 0 to 1.
    EXPECT_EQ(ProduitPictures::loadedShare(50, -1), std::nullopt);
    EXPECT_EQ(ProduitPictures::loadedShare(300, 200), std::nullopt);
}

namespace {
// A loopback stand-in of the background-removal service.
struct RemoveBgStandIn {
    // The handler reads status and reply when a request arrives, so a test can change them between
    // calls. It captures this, so the object must stay where it was built.
    RemoveBgStandIn() {
        server.route("/v1.0/removebg", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
            // Counted before the answer is chosen, so a refused request shows up in calls as well.
            ++calls;
            key = req.value("X-API-Key");
            contentType = req.value("Content-Type");
            body = req.body();
            return QHttpServerResponse("image/png", reply, QHttpServerResponse::StatusCode(status));
        });
        // Port 0 lets the system pick a free port, which keeps parallel test runs from colliding.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    // Plain http is accepted for this loopback address; the same scheme on another host is refused
    // in a case further down.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    QHttpServer server;
    int port = 0, calls = 0, status = 200;
    QByteArray reply = "PNG cut-out";
    QByteArray key, contentType, body;
};

struct RemovalFixture : ::testing::Test {
    CatalogueWorld w;
    RemoveBgStandIn service;
    // Read while the fixture is constructed, before SetUp overwrites the variable.
    QByteArray savedTmp = qgetenv("TMPDIR");
    Produit produit;

    void SetUp() override {
        // Temporary files go to the test world's own folder instead of the shared one.
        qputenv("TMPDIR", w.world.folder().toUtf8());
        w.world.setSetting(Setting::removeBgBaseUrl, service.base());
        w.world.setSetting(Setting::removeBgApiKey, QStringLiteral("K3yK3yK3yK3yK3yK3yK3yK3y"));
        // The blanks around the address are deliberate: they must be gone from what the service
        // receives, yet still be in the record after a failed removal.
        w.put("produits/p1", Map{{K::nom, "Savon"}, {K::image, " https://cdn.example/savon.jpg "}});
        produit = Produit::fromJson("p1", w.data("produits/p1"));
    }
    // qgetenv returns an empty array for an unset variable, so empty is restored by unsetting it.
    void TearDown() override {
        if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmp);
    }
};
}  // namespace

// Follows one removal through its three results: the local file returned to the caller, the
// uploaded object and the patched record.
TEST_F(RemovalFixture, AnAcceptedRemovalReplacesThePictureOnceUploadedAndPatched) {
    const auto file = await(ProduitPictures::removeBackgroundFromImageUrl(w.sources(), w.world.settings(), produit));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->endsWith("/no-bg.png"));
    EXPECT_EQ(service.key, QByteArray("K3yK3yK3yK3yK3yK3yK3yK3y"));
    EXPECT_TRUE(service.contentType.startsWith("multipart/form-data; boundary="));
    // In a multipart body an empty line separates a part's headers from its value, hence the
    // doubled line break in the expected text.
    EXPECT_TRUE(service.body.contains("name=\"size\"\r\n\r\nauto\r\n"));
    EXPECT_TRUE(service.body.contains("name=\"image_url\"\r\n\r\nhttps://cdn.example/savon.jpg\r\n"));
    QFile written(*file);
    // The returned file must outlive the call, because the caller opens it afterwards.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("PNG cut-out"));
    // The uploaded object is named after the product id, and the record's new address below points
    // to this same path.
    QFile uploaded(w.storage->localPath("images/produits/p1.jpg"));
    ASSERT_TRUE(uploaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(uploaded.readAll(), QByteArray("PNG cut-out"));
    w.spin();
    // Only the start is compared, since the token that follows is not known to the test.
    EXPECT_TRUE(w.data("produits/p1").value(K::image).toString().startsWith("dorvik-storage://local/images/produits/p1.jpg?token="));
}

TEST_F(RemovalFixture, ARefusalOrAFailedUploadLeavesTheProductAsItWas) {
    // The service is reached and says no: one call is counted and the caller gets no file.
    service.status = 402;
    EXPECT_FALSE(await(ProduitPictures::removeBackgroundFromImageUrl(w.sources(), w.world.settings(), produit)));
    EXPECT_EQ(service.calls, 1);

    service.status = 200;
    CatalogueSources noStorage = w.sources();
    noStorage.files = nullptr;  // the upload cannot be made
    EXPECT_FALSE(await(ProduitPictures::removeBackgroundFromImageUrl(noStorage, w.world.settings(), produit)));
    w.spin();
    // The value still has its blanks, so the record was not even rewritten in a trimmed form.
    EXPECT_EQ(w.data("produits/p1").value(K::image), Value(" https://cdn.example/savon.jpg "));
    EXPECT_FALSE(QFile::exists(w.storage->localPath("images/produits/p1.jpg")));
}

TEST_F(RemovalFixture, NothingIsSentWithoutAPictureAServiceOrTheRight) {
    w.world.setSetting(Setting::sampleProductImageUrl, kSample);
    // Each case spoils one thing: the first three the picture, the last two the service address.
    // Since produit.image and service.base() work in the accepted removal above, the changed field
    // alone explains the refusal.
    struct Case {
        const char* name;
        QString image;
        QString base;
    } cases[] = {
        {"the placeholder", ProduitDefaults::placeholderImage, service.base()},
        {"the sample picture", kSample, service.base()},
        {"a file path", QStringLiteral("/home/awa/savon.jpg"), service.base()},
        {"no service", produit.image, QString()},
        {"a plain-text service off this machine", produit.image, QStringLiteral("http://removebg.example")},
    };
    for (const Case& c : cases) {
        Produit p = produit;
        p.image = c.image;
        w.world.setSetting(Setting::removeBgBaseUrl, c.base);
        EXPECT_FALSE(await(ProduitPictures::removeBackgroundFromImageUrl(w.sources(), w.world.settings(), p))) << c.name;
    }
    // The checks come before any request, so a picture that does not qualify never leaves the
    // machine.
    EXPECT_EQ(service.calls, 0);

    // The good service address is put back first, so that the missing right is the only obstacle
    // left. Unlike an unsuitable picture, which answers absent, this throws.
    w.world.setSetting(Setting::removeBgBaseUrl, service.base());
    w.signInAs(QStringLiteral("Collaborateur"));
    EXPECT_THROW(await(ProduitPictures::removeBackgroundFromImageUrl(w.sources(), w.world.settings(), produit)), dorvik::Error);
    EXPECT_EQ(service.calls, 0);
}

TEST_F(RemovalFixture, ASecondRemovalDuringTheFirstAnswersAbsentAtOnce) {
    FakeHttpClient http;
    const CatalogueSources sources = w.sources(nullptr, &http);
    // Not awaited on purpose: the call has already handed its request to the client by the time it
    // returns, and the fake leaves it unanswered until answer() below.
    auto first = ProduitPictures::removeBackgroundFromImageUrl(sources, w.world.settings(), produit);
    ASSERT_EQ(http.waiting(), 1);
    // The second call must not queue behind the first, or this await would hang: the first is
    // answered only further down.
    EXPECT_FALSE(await(ProduitPictures::removeBackgroundFromImageUrl(sources, w.world.settings(), produit)));
    EXPECT_EQ(http.requests.size(), 1u);
    platform::HttpResponse ok;
    ok.status = 200;
    ok.body = "cut";
    http.answer(ok);
    // The refused second call has not disturbed the first, which still completes with a file.
    EXPECT_TRUE(await(std::move(first)));
}

namespace {
struct LoaderFixture : ::testing::Test {
    CatalogueWorld w;
    FakeHttpClient http;
};
}  // namespace

TEST_F(LoaderFixture, NetworkPicturesAreFetchedOnceAndKeptOnDisk) {
    const QString folder = w.world.folder() + "/images";
    const QString url = QStringLiteral("https://cdn.example/p1.jpg");
    // A single reply is scripted for the loads below, so the later ones have to come from what was
    // kept.
    http.script(200, "jpeg bytes");
    {
        ProduitImageLoader loader(http, folder);
        // The address is trimmed before it is requested and before it is used as cache key, so the
        // padded and the bare form share one entry.
        EXPECT_EQ(await(loader.load(" " + url + " ")), QByteArray("jpeg bytes"));
        EXPECT_EQ(await(loader.load(url)), QByteArray("jpeg bytes"));
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests.front().url.toString(), url);
    }
    // The first loader is gone at the end of its scope, and with it whatever it held in memory.
    // Only the folder can supply the bytes now.
    ProduitImageLoader later(http, folder);
    EXPECT_TRUE(later.isCached(url));
    EXPECT_EQ(await(later.load(url)), QByteArray("jpeg bytes"));
    EXPECT_EQ(http.requests.size(), 1u);

    // A failed answer gives no bytes and leaves no entry behind, so an error page is not later
    // served as a picture.
    http.script(404, "nope");
    EXPECT_EQ(await(later.load(QStringLiteral("https://cdn.example/gone.jpg"))), std::nullopt);
    EXPECT_FALSE(later.isCached(QStringLiteral("https://cdn.example/gone.jpg")));
}

// The cache folder is the user's alone whatever the umask, as every folder the application makes,
// and one an older version left open is narrowed.
TEST_F(LoaderFixture, TheDiskCacheFolderIsOwnerOnly) {
    // Under umask 022 a plainly created folder gets 0755, so the 0700 expected below can only come
    // from the loader setting it.
    const ScopedUmask desktopUmask(022);
    const QString fresh = w.world.folder() + "/cache/dorvik/product_images";
    ProduitImageLoader loader(http, fresh);
    EXPECT_EQ(fileModeOf(fresh), 0700);
    const QString older = w.world.folder() + "/older_images";
    ASSERT_TRUE(QDir().mkpath(older));
    // Confirms that the folder really starts open; without this the final check could pass with
    // nothing narrowed.
    ASSERT_EQ(fileModeOf(older), 0755);
    ProduitImageLoader again(http, older);
    EXPECT_EQ(fileModeOf(older), 0700);
}

TEST_F(LoaderFixture, StoredAndPlaceholderPicturesNeverGoOverTheNetwork) {
    // Given the storage, the loader can recognise the addresses it issues and read the bytes
    // directly.
    ProduitImageLoader loader(http, QString{}, ProduitPictures::PictureAddresses{QString(), w.storage.get()});
    await(w.storage->putBytes("images/produits/p1.jpg", "stored jpeg", "image/jpeg"));
    const QString stored = await(w.storage->downloadUrl("images/produits/p1.jpg"));
    EXPECT_EQ(await(loader.load(stored)), QByteArray("stored jpeg"));
    const auto placeholder = await(loader.load(ProduitDefaults::placeholderImage));
    ASSERT_TRUE(placeholder);
    // The bytes are a PNG although the placeholder address ends in /default.jpg, so the name says
    // nothing about the format.
    EXPECT_TRUE(placeholder->startsWith("\x89PNG"));
    // An address in the storage scheme that yields no picture ends there; it is not tried over the
    // network instead.
    EXPECT_EQ(await(loader.load(QStringLiteral("dorvik-storage://local/digital/e1/p1/x.pdf?token=t"))), std::nullopt);
    EXPECT_TRUE(http.requests.empty());
}

namespace {
// A loopback picture server: one 600 × 300 PNG and a 404 for every other address.
struct PictureServer {
    // The PNG is encoded once into the png member, which the route then serves. Only /p.png raises
    // calls, so requests for missing pictures do not blur the count.
    PictureServer() {
        QImage wide(600, 300, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        server.route("/p.png", [this] {
            ++calls;
            return QHttpServerResponse("image/png", png);
        });
        server.route("/<arg>", [](const QString&) { return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound); });
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)); }
    QHttpServer server;
    QByteArray png;
    int port = 0, calls = 0;
};
}  // namespace

TEST(ProduitThumbnails, DecodedSmallOverTheNetworkOnceAndKeptDecoded) {
    CatalogueWorld w;
    PictureServer server;
    // Stops here if the server could not listen; otherwise the failures below would look like
    // loader faults.
    ASSERT_GT(server.port, 0);
    ProduitImageLoader loader(w.world.http(), w.world.folder() + "/thumbs");  // the real client, against the loopback server
    const QString url = server.url("/p.png");
    // cachedThumbnail only looks and does not fetch: it answers null until thumbnail() has loaded
    // and decoded the picture.
    EXPECT_EQ(loader.cachedThumbnail(url, 160), nullptr);
    const std::optional<QImage> thumb = await(loader.thumbnail(url, 160));
    ASSERT_TRUE(thumb);
    // The 600 × 300 source is scaled by 160/600, which takes its height from 300 to 80.
    EXPECT_EQ(thumb->size(), QSize(160, 80)) << "fits 160 × 160, proportions kept";
    ASSERT_NE(loader.cachedThumbnail(url, 160), nullptr);
    EXPECT_EQ(await(loader.thumbnail(url, 160))->size(), QSize(160, 80));
    EXPECT_EQ(server.calls, 1);

    // A missing picture gives no image and leaves no thumbnail entry.
    EXPECT_EQ(await(loader.thumbnail(server.url("/missing.png"), 160)), std::nullopt);
    EXPECT_EQ(loader.cachedThumbnail(server.url("/missing.png"), 160), nullptr);
}
