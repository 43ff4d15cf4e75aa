#pragma once

#include "session/boutique.h"

#include <QString>

#include <vector>

// A ready-made post: its translated title and body, the kinds of shop it is meant for (none:
// every shop) and whether its editor offers a product.
struct SocialContentTemplate {
    QString id;
    QString titleKey;
    QString bodyKey;
    std::vector<BoutiqueType> boutiqueTypes;
    bool usesProduct = false;
};
