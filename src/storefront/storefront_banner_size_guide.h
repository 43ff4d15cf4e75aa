#pragma once

#include <QString>

// The hero and story-banner image sizes that suit a theme style, with their ratios for the image
// fields' crop and the short labels the settings page shows beside them.
class StorefrontBannerSizeGuide {
public:
    int heroWidth = 0;
    int heroHeight = 0;
    double heroRatio = 1;
    bool heroUsed = true;  // the style shows the hero image at all
    int storyWidth = 0;
    int storyHeight = 0;
    double storyRatio = 1;

    // The guide of the style the id names (aurora's for an id that names none).
    static StorefrontBannerSizeGuide forThemeStyle(const QString& themeStyleId);

    QString heroSizeLabel() const;  // "1200 × 900 px"
    QString heroRatioLabel() const;
    QString storySizeLabel() const;
    QString storyRatioLabel() const;

    // The usual name of a ratio near one ("16:9", "4:3"), else the ratio with one decimal over 1.
    static QString ratioLabel(double ratio);
};
