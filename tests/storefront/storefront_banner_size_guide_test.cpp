// The image sizes each style recommends for its hero and story banners, and their ratio labels.
#include "storefront/storefront_banner_size_guide.h"
#include "storefront/storefront_style_spec.h"

#include <gtest/gtest.h>

TEST(StorefrontBannerSizeGuide, SizesAndLabelsByStyle) {
    // An empty or unknown style gets the default sizes, 1200 × 900 for the hero and 1200 × 520 for
    // the story. " Nova " shows that the id is trimmed and compared without regard to case.
    const struct {
        const char* id;
        const char* hero;
        const char* heroRatio;
        bool used;
        const char* story;
        const char* storyRatio;
    } cases[] = {
        {"", "1200 × 900 px", "4:3", true, "1200 × 520 px", "16:7"},
        {"nope", "1200 × 900 px", "4:3", true, "1200 × 520 px", "16:7"},
        {"electro", "1920 × 400 px", "24:5", true, "1200 × 300 px", "4:1"},
        {"marche", "1000 × 1000 px", "1:1", true, "1200 × 520 px", "16:7"},
        {"bloom", "1600 × 900 px", "16:9", true, "1200 × 520 px", "16:7"},
        {"lumen", "1600 × 900 px", "16:9", true, "1200 × 520 px", "16:7"},
        {"studio", "1920 × 600 px", "3.2:1", true, "1200 × 520 px", "16:7"},
        {"independance", "1920 × 600 px", "3.2:1", true, "1200 × 520 px", "16:7"},
        // A style that shows no hero still gives its ratio, for the field's crop.
        {"helix", "1920 × 600 px", "3.2:1", false, "1200 × 520 px", "16:7"},
        {" Nova ", "1920 × 600 px", "3.2:1", false, "1200 × 520 px", "16:7"},
    };
    for (const auto& c : cases) {
        // Names the style in a failure message, since all the checks in the loop share the same
        // lines.
        SCOPED_TRACE(c.id);
        const auto g = StorefrontBannerSizeGuide::forThemeStyle(QString::fromUtf8(c.id));
        EXPECT_EQ(g.heroSizeLabel(), QString::fromUtf8(c.hero));
        EXPECT_EQ(g.heroRatioLabel(), c.heroRatio);
        EXPECT_EQ(g.heroUsed, c.used);
        EXPECT_EQ(g.storySizeLabel(), QString::fromUtf8(c.story));
        EXPECT_EQ(g.storyRatioLabel(), c.storyRatio);
        // The ratio must follow from the sizes, as 1920 / 600 gives 3.2, so that the crop and the
        // printed size agree.
        EXPECT_DOUBLE_EQ(g.heroRatio, double(g.heroWidth) / g.heroHeight);
    }
}

TEST(StorefrontBannerSizeGuide, EveryStyleHasAGuideWithItsOwnProportions) {
    int unused = 0;
    for (const auto& spec : StorefrontStyleSpec::catalogue()) {
        const auto g = StorefrontBannerSizeGuide::forThemeStyle(spec.id());
        EXPECT_GT(g.heroWidth, 0) << spec.id().toStdString();
        EXPECT_DOUBLE_EQ(g.storyRatio, double(g.storyWidth) / g.storyHeight) << spec.id().toStdString();
        unused += g.heroUsed ? 0 : 1;
    }
    // An exact count: adding a style without a hero, or changing whether one shows it, means
    // updating this number.
    EXPECT_EQ(unused, 13);
}

TEST(StorefrontBannerSizeGuide, RatioLabels) {
    // A ratio close to a known one takes its name: 4.85 is read as 24:5, which is 4.8. The others
    // get one decimal at most, so 1.04 gives 1:1 but 1.06 gives 1.1:1. 7/3 and 1200/520 are about
    // 2.33 and 2.31, near each other, yet must keep separate labels.
    const struct {
        double ratio;
        const char* label;
    } cases[] = {{7.0 / 3.0, "21:9"}, {1200.0 / 520.0, "16:7"}, {2.5, "2.5:1"}, {3.0, "3:1"}, {0.5, "0.5:1"},
                 {2.0, "2:1"},        {1.04, "1:1"},           {1.06, "1.1:1"}, {4.85, "24:5"}, {16.0 / 9.0, "16:9"}};
    for (const auto& c : cases) EXPECT_EQ(StorefrontBannerSizeGuide::ratioLabel(c.ratio), c.label) << c.ratio;
}
