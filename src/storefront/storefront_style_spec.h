#pragma once

#include "storefront/storefront_style.h"

#include <QColor>
#include <QList>
#include <QString>

// What a style looks like: its fallback texts, palette, structure and radii. The stored settings
// keep only the style's id; the picker's cards and the banner guide read the rest here.
struct StorefrontStyleSpec {
    StorefrontStyle style;
    QString label;    // shown when its translation is missing
    QString tagline;  // likewise
    QColor primary;
    QColor surface;  // cards and product tiles
    QColor background;
    QColor textColor;
    QColor mutedText;
    QColor softSurface;  // the hero block
    QColor bandBackground;
    QColor bandText;
    QColor borderColor;
    StorefrontHeaderVariant headerVariant;
    StorefrontHeroVariant heroVariant;
    StorefrontCardVariant cardVariant;
    bool flag1 = false;
    bool flag2 = false;
    double cardRadius = 0;
    double heroRadius = 0;
    bool isDense = false;
    bool isDark = false;
    QColor previewBackground;  // the background in every record
    QColor headerBackground;
    QColor defaultAccent;  // when the shop has no accent of its own
    QString previewImageUrl;  // a ready-made picture; none here, so every card draws its schematic

    QString id() const { return StorefrontStyles::id(style); }
    // "storefront_theme_<id>_label" and "_tagline".
    QString labelKey() const;
    QString taglineKey() const;

    // The 37 records in catalogue order.
    static const QList<StorefrontStyleSpec>& catalogue();
    static const StorefrontStyleSpec& forStyle(StorefrontStyle style);
};

// The five modern styles share a page background token.
struct ModernUiTokens {
    QColor pageBackground;
    static ModernUiTokens of(StorefrontStyle style);
};

bool isModernStorefrontStyle(StorefrontStyle style);
