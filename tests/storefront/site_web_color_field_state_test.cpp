// The accent field's text and swatch, and the colour dialog's box, slider and presets.
#include "storefront/site_web_color_field_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(SiteWebColorFieldState, TypedTextIsReportedTrimmedAndTheSwatchFallsBack) {
    SiteWebColorFieldState blank(QStringLiteral("  "));
    QSignalSpy spy(&blank, &SiteWebColorFieldState::changed);
    // A blank text gives the fallback colour without a signal, so merely opening the field reports
    // no change.
    EXPECT_EQ(blank.currentHex(), "#006633");
    EXPECT_EQ(blank.previewColor(), QColor(0x00, 0x66, 0x33));
    EXPECT_EQ(spy.size(), 0);

    blank.textEdited(QStringLiteral("0f766e"));
    EXPECT_EQ(spy.last()[0].toString(), "0f766e");
    EXPECT_EQ(blank.previewColor(), QColor(0x0F, 0x76, 0x6E));
    // Unfinished text is reported exactly as typed; the field doesn't hold it back until it is a
    // colour.
    blank.textEdited(QStringLiteral("#12"));
    EXPECT_EQ(spy.last()[0].toString(), "#12");
    blank.textEdited(QStringLiteral("#xyz"));
    EXPECT_EQ(blank.previewColor(), QColor(0x00, 0x66, 0x33));
    // An emptied field reports the fallback colour, not an empty string.
    blank.textEdited(QString());
    EXPECT_EQ(spy.last()[0].toString(), "#006633");
    EXPECT_EQ(blank.applyHex(QStringLiteral("#0F766E")), "#0F766E");
    EXPECT_EQ(spy.last()[0].toString(), "#0F766E");
}

TEST(SiteWebColorPickerState, BoxAndSliderMoveTheColourPinnedToTheBox) {
    SiteWebColorPickerState p(QColor(0xFF, 0, 0));
    const QSizeF box(320, 180);
    // Saturation runs left to right and value runs bottom to top. In a 320 by 180 box, (160, 90)
    // gives 160/320 = 0.5 and 1 - 90/180 = 0.5. A point outside is pinned to the nearest edge
    // first, so (400, 500) counts as (320, 180) and gives 1 and 0.
    const struct {
        QPointF at;
        double saturation, value;
    } cases[] = {{{160, 90}, 0.5, 0.5}, {{-40, -10}, 0, 1}, {{400, 500}, 1, 0}, {{320, 0}, 1, 1}};
    for (const auto& c : cases) {
        p.setSaturationValue(c.at, box);
        EXPECT_DOUBLE_EQ(p.saturation(), c.saturation);
        EXPECT_DOUBLE_EQ(p.value(), c.value);
        // The hue survives white and black, which have no hue of their own, so dragging through a
        // corner doesn't lose it.
        EXPECT_DOUBLE_EQ(p.hue(), 0);
    }
    // The last case left saturation and value at 1, so hue 240 is full blue.
    p.setHue(240);
    EXPECT_EQ(p.hex(), "#0000FF");
    EXPECT_EQ(p.pureHue(), QColor(0, 0, 0xFF));
}

TEST(SiteWebColorPickerState, PresetsRingTheCurrentColourAndOpacityIsDropped) {
    SiteWebColorPickerState p(QColor(0x1d, 0x4e, 0xd8));
    for (const QString& preset : SiteWebColorPickerState::presets())
        EXPECT_EQ(p.isCurrentPreset(preset), preset == QStringLiteral("#1D4ED8")) << preset.toStdString();
    for (const QString& preset : SiteWebColorPickerState::presets()) {
        p.selectPreset(preset);
        EXPECT_EQ(p.hex(), preset);
        EXPECT_TRUE(p.isCurrentPreset(preset));
    }
    // An unreadable preset gives #0B8E36, which is not the text field's #006633.
    p.selectPreset(QStringLiteral("nope"));
    EXPECT_EQ(p.hex(), "#0B8E36");
    SiteWebColorPickerState half(QColor(0x0f, 0x76, 0x6e, 128));
    EXPECT_EQ(half.hex(), "#0F766E");
}
