// The shop QR code as saved: the address without query and fragment, one save at a time, a
// 720 x 720 white PNG whose code touches its border, carries the round centre dot and decodes.
#include "social_fixture.h"

#include "social/social_maturity.h"
#include "social/social_qr_dialog_state.h"
#include "pdf/pdf_qr.h"
#include "social/styled_shop_qr_code.h"
#include "support/qr_decode.h"

#include <QTemporaryDir>

namespace {

class SocialQrCodeTest : public SocialFixture {
protected:
    FakeSaveFileDialog saveDialog;
    QTemporaryDir dir;
};

// The address shown and the one copied are the same cut one. A bare slug has nothing to cut and
// passes unchanged, and an empty shop name still gives a usable file name.
TEST_F(SocialQrCodeTest, TheAddressLosesItsQueryAndFragmentOnly) {
    SocialQrDialogState withQuery({"Chez Nous", "QR", "https://shops.test/b/chez-nous?utm_source=x#top"}, clipboard, saveDialog);
    EXPECT_EQ(withQuery.qrUrl(), "https://shops.test/b/chez-nous");
    withQuery.copyLink();
    EXPECT_EQ(clipboard.text(), "https://shops.test/b/chez-nous");
    SocialQrDialogState slug({"", "QR", "chez-nous"}, clipboard, saveDialog);
    EXPECT_EQ(slug.qrUrl(), "chez-nous");
    EXPECT_EQ(slug.fileName(), "qr-boutique.png");
}

TEST_F(SocialQrCodeTest, TwoTapsSaveOnceAPictureThatDecodes) {
    const QString path = dir.filePath("qr.png");
    saveDialog.answer = path;
    // The late answer keeps the first save open long enough for the second tap to arrive during
    // it.
    saveDialog.answersAfterMs = 50;
    SocialQrDialogState state({"Chez Nous", "QR", "https://shops.test/b/chez-nous?x=1"}, clipboard, saveDialog);
    QStringList told;
    QObject::connect(&state, &SocialQrDialogState::succeeded, [&](const QString& key, const QString&) { told << key; });
    // The call runs up to its first wait before it returns, so saving() is already true here
    // without an await. That is what lets the second call be turned away.
    auto first = state.saveImage();
    EXPECT_TRUE(state.saving());
    auto second = state.saveImage();
    // Both are awaited, so the second has ended too when the dialog's requests are counted.
    await(std::move(first));
    await(std::move(second));
    ASSERT_EQ(saveDialog.asked.size(), 1u) << "one save";
    EXPECT_EQ(saveDialog.asked[0].suggestedName, "qr-chez_nous.png");
    EXPECT_EQ(saveDialog.asked[0].extension, "png");
    EXPECT_EQ(told, QStringList{"social_qr_saved_success"});
    EXPECT_FALSE(state.saving());
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(720, 720));
    EXPECT_EQ(QColor(saved.pixel(360, 360)), QColor(17, 17, 17)) << "the centre dot";
    // This point is 56 pixels from the centre on both axes, about 79 along the diagonal. White
    // there and dark in the middle means that the dot has no square corners.
    EXPECT_EQ(QColor(saved.pixel(360 + 56, 360 + 56)), QColor(Qt::white)) << "round: its corner is white";
    // No quiet zone: the finders' outer edges lie on the picture's border.
    const int modules = pdf::QrMatrix::encode("https://shops.test/b/chez-nous", pdf::QrMatrix::Level::H).size();
    // A finder is 7 modules wide, so 3.5 modules is the middle of its side. With 33 modules, for
    // example, one is about 21.8 pixels and middle is 76. The number of modules depends on the
    // text and the level, so it is computed from the same address.
    const int middle = int(720.0 / modules * 3.5);
    EXPECT_EQ(QColor(saved.pixel(2, middle)), StyledShopQrCode::moduleColor) << "left border";
    EXPECT_EQ(QColor(saved.pixel(middle, 2)), StyledShopQrCode::moduleColor) << "top border";
    // Checked near the top, where the right-hand finder stands; a QR code has none in its lower
    // right corner.
    EXPECT_EQ(QColor(saved.pixel(717, middle)), StyledShopQrCode::moduleColor) << "right border";
    // The dot covers modules in the middle, so decoding proves that the code still reads with it
    // in place.
    EXPECT_EQ(decodeQrCodes(saved), QStringList{"https://shops.test/b/chez-nous"});
}

// With no answer set, the dialog counts as cancelled, and neither signal may fire. The same state
// is then used again with a path in a folder that doesn't exist, which must report an error and
// leave saving() false, ready for another try.
TEST_F(SocialQrCodeTest, ACancelledSaveSaysNothing) {
    SocialQrDialogState state({"Chez Nous", "QR", "https://shops.test/b/x"}, clipboard, saveDialog);
    int told = 0;
    QObject::connect(&state, &SocialQrDialogState::succeeded, [&] { ++told; });
    QObject::connect(&state, &SocialQrDialogState::failed, [&] { ++told; });
    await(state.saveImage());
    // Checked before the second save, whose failure would raise this count too.
    EXPECT_EQ(told, 0);
    saveDialog.answer = dir.filePath("missing/folder/qr.png");
    QStringList failed;
    QObject::connect(&state, &SocialQrDialogState::failed, [&](const QString& key, const QString&) { failed << key; });
    await(state.saveImage());
    EXPECT_EQ(failed, QStringList{"social_qr_save_error"}) << "an unwritable path";
    EXPECT_FALSE(state.saving());
}

// A white corner and a dark centre: the dot's picture carries its own white ground around the
// disc.
TEST_F(SocialQrCodeTest, CentreDotImage) {
    const QImage& dot = StyledShopQrCode::centerDotImage();
    EXPECT_EQ(dot.size(), QSize(120, 120));
    EXPECT_EQ(QColor(dot.pixel(0, 0)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(dot.pixel(60, 60)), QColor(17, 17, 17));
    EXPECT_FALSE(StyledShopQrCode::centerDotPng().isEmpty());
}

// Both limits belong to the higher band: 40 and 80 already take the next colour, while 39 and 79
// still have the one below.
TEST_F(SocialQrCodeTest, MaturityColours) {
    EXPECT_EQ(SocialMaturity::color(39), QColor(0xFFF44336u));
    EXPECT_EQ(SocialMaturity::color(40), QColor(0xFFFF5722u));
    EXPECT_EQ(SocialMaturity::color(79), QColor(0xFFFF5722u));
    EXPECT_EQ(SocialMaturity::color(80), QColor(0xFF4CAF50u));
}

}  // namespace
