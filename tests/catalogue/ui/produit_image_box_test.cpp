/*
 * Tests the product picture box with a fake HTTP client that records requests and answers them
 * when told. A usable address leads from Loading to Picture, while a missing or refused address, a
 * failed answer or an unreadable body ends in Placeholder. State changes are checked after spin(),
 * which lets posted work run. The last test saves a row of boxes in these states as one picture.
 */
#include "catalogue/ui/produit_image_box.h"

#include "catalogue/produit_keys.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "support/fake_http_client.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// A real PNG encoded in memory, so the box has something it can decode. The buffer writes straight
// into bytes, which therefore has to exist before it.
QByteArray pngBytes() {
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

struct ImageBoxFixture : ::testing::Test {
    TestWorld world;
    FakeHttpClient http;
    // Declared after http because it is built from it; members are destroyed in reverse order, so
    // the loader goes first.
    ProduitImageLoader loader{http, QString{}};
    // The default argument is evaluated where spin() is called, so the location passed on is the
    // test's line and not this one.
    void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }
};
}  // namespace

TEST_F(ImageBoxFixture, APaddedAddressIsLoadedTrimmedWithItsProgress) {
    ProduitImageBox box(loader, Qt::KeepAspectRatioByExpanding, QStringLiteral("  https://cdn.example/p1.png "), 48, 48,
                        nullptr);
    spin();
    EXPECT_EQ(box.state(), ProduitImageBox::State::Loading);
    EXPECT_EQ(box.requestedUrl(), QStringLiteral("https://cdn.example/p1.png"));
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests.front().url.toString(), QStringLiteral("https://cdn.example/p1.png"));
    ASSERT_TRUE(http.requests.front().onProgress);
    // 30 of 120 bytes gives 30 / 120 = 0.25. A total of -1 means the length is unknown, so there
    // is no share to show.
    http.requests.front().onProgress(30, 120);
    EXPECT_EQ(box.loadedShare(), 0.25);
    http.requests.front().onProgress(30, -1);
    EXPECT_EQ(box.loadedShare(), std::nullopt);
    platform::HttpResponse ok;
    ok.status = 200;
    ok.body = pngBytes();
    http.answer(ok);
    spin();
    EXPECT_EQ(box.state(), ProduitImageBox::State::Picture);
}

TEST_F(ImageBoxFixture, InvalidAddressesAndFailuresShowThePlaceholder) {
    // The last address below is this sample picture with a leading space, so it must be recognised
    // after trimming and refused like the local paths.
    world.setSetting(platform::Setting::sampleProductImageUrl, QStringLiteral("https://shop.example/dellxps13.jpg"));
    loader.setAddresses(ProduitPictures::PictureAddresses::of(world.settings(), nullptr));
    for (const QString url : {QStringLiteral("images/p1.jpg"), QStringLiteral("/tmp/p1.jpg"),
                              QStringLiteral("file:///tmp/p1.jpg"), QStringLiteral(" https://shop.example/dellxps13.jpg")}) {
        ProduitImageBox box(loader, Qt::KeepAspectRatio, url, 48, 48, nullptr);
        EXPECT_EQ(box.state(), ProduitImageBox::State::Placeholder) << url.toStdString();
    }
    // Refused addresses must not reach the network at all, not merely fail there.
    EXPECT_TRUE(http.requests.empty());

    for (const QByteArray body : {QByteArray("not a picture"), QByteArray()}) {
        ProduitImageBox box(loader, Qt::KeepAspectRatio, QStringLiteral("https://cdn.example/x.png"), 48, 48, nullptr);
        platform::HttpResponse r;
        // Two kinds of failure: status 200 with a body that is no picture, and status 500 with an
        // empty body.
        r.status = body.isEmpty() ? 500 : 200;
        r.body = body;
        http.answer(r);
        spin();
        EXPECT_EQ(box.state(), ProduitImageBox::State::Placeholder);
    }
}

TEST_F(ImageBoxFixture, PlaceholderSizes) {
    ProduitImageBox square(loader, Qt::KeepAspectRatio, std::nullopt, 48, 48, nullptr);
    EXPECT_EQ(square.sizeHint(), QSize(48, 48));
    // 21.6 is 0.45 of 48. The same share of 20 would be 9, yet 14 is expected below, so a small
    // box gets a relatively larger icon.
    EXPECT_DOUBLE_EQ(square.iconSize(), 21.6);
    ProduitImageBox low(loader, Qt::KeepAspectRatio, std::nullopt, 20, std::nullopt, nullptr);
    EXPECT_DOUBLE_EQ(low.iconSize(), 14);
    EXPECT_EQ(low.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(ImageBoxFixture, Renders) {
    const QString dir = QDir::temp().filePath(QStringLiteral("dorvik-camera-sheet"));
    QDir().mkpath(dir);
    QWidget row;
    row.setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    auto* layout = new QHBoxLayout(&row);
    // Created before slow so that its request is the oldest, the one the first answer goes to. The
    // order in the row is set separately by the layout.
    auto* shown = new ProduitImageBox(loader, Qt::KeepAspectRatioByExpanding, QStringLiteral("https://cdn.example/p.png"), 120, 120, &row);
    auto* slow = new ProduitImageBox(loader, Qt::KeepAspectRatio, QStringLiteral("https://cdn.example/slow.png"), 120, 120, &row);
    layout->addWidget(new ProduitImageBox(loader, Qt::KeepAspectRatio, std::nullopt, 48, 48, &row));
    layout->addWidget(new ProduitImageBox(loader, Qt::KeepAspectRatio, std::nullopt, 120, 160, &row));
    layout->addWidget(slow);
    layout->addWidget(shown);
    row.resize(560, 160);
    row.show();
    spin();
    // Four boxes but two requests: the two without an address ask for nothing.
    ASSERT_EQ(http.requests.size(), 2u);
    platform::HttpResponse ok;
    ok.status = 200;
    ok.body = pngBytes();
    http.answer(ok);  // the oldest: the picture
    // The answered request stays in the list, so index 1 still belongs to slow.
    http.requests[1].onProgress(40, 100);
    spin();
    EXPECT_EQ(shown->state(), ProduitImageBox::State::Picture);
    EXPECT_EQ(slow->state(), ProduitImageBox::State::Loading);
    EXPECT_TRUE(row.grab().save(dir + QStringLiteral("/product_images.png")));
}
