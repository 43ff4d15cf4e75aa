// A storefront picture field shows the picture at its address, loaded through the application's
// loader, and follows a new address; without a loader, the picture glyph.
#include "storefront/ui/site_web_image_field.h"

#include "catalogue/ui/produit_image_box.h"
#include "support/fake_http_client.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {
// Encodes a plain 64 by 40 picture as PNG in memory, so that a scripted reply has a body that
// decodes as an image. The buffer writes straight into the byte array, which has to outlive it.
QByteArray pngOf(Qt::GlobalColor colour) {
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}
}  // namespace

TEST(SiteWebImageFieldTest, ThePreviewIsThePictureAtTheAddressAndFollowsANewOne) {
    testui::installTheme();
    FakeHttpClient http;
    ProduitImageLoader images{http, QString()};
    for (const std::optional<double> ratio : {std::optional<double>(), std::optional<double>(3.0)}) {
        // One reply for each address set in this pass, queued before the field can ask for
        // anything.
        http.script(200, pngOf(Qt::red));
        http.script(200, pngOf(Qt::blue));
        SiteWebImageField field("Téléverser", "Envoi…", ratio, {}, {}, &images);
        field.show();
        EXPECT_EQ(field.picture(), nullptr) << "no address, no picture";
        EXPECT_FALSE(field.previewShown());
        field.setUrl("https://img.test/logo.png");
        ASSERT_TRUE(field.picture());
        EXPECT_EQ(field.picture()->requestedUrl(), "https://img.test/logo.png");
        // The address is known at once but the picture arrives later, so the state is polled
        // rather than read straight away.
        ASSERT_TRUE(waitUntil([&] { return field.picture()->state() == ProduitImageBox::State::Picture; }, "the logo"));
        field.setUrl("https://img.test/banniere.png");
        ASSERT_TRUE(field.picture());
        EXPECT_EQ(field.picture()->requestedUrl(), "https://img.test/banniere.png");
        ASSERT_TRUE(waitUntil([&] { return field.picture()->state() == ProduitImageBox::State::Picture; }, "the banner"));
        // Counted among the children, since picture() alone would not show an old box left behind.
        EXPECT_EQ(field.findChildren<ProduitImageBox*>().size(), 1) << "the old picture's box is gone";
        field.setUrl(QString());
        EXPECT_FALSE(field.previewShown());
    }
    SiteWebImageField bare("Téléverser", "Envoi…", std::nullopt, {}, {});
    bare.setUrl("https://img.test/logo.png");
    EXPECT_EQ(bare.picture(), nullptr) << "without a loader the glyph stands in";
    // A preview is shown although picture() is null: the glyph counts as one once an address is
    // set.
    EXPECT_TRUE(bare.previewShown());
}
