#pragma once

#include "session/boutique.h"
#include "session/site_web_boutique.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

struct SessionServices;

// How the go-live wizard's shop and look steps make the shop's storefront settings: over a
// fresh read of the shop, switched on, with the order defaults of a first activation.
namespace MiseEnLigneSiteWeb {

struct Fresh {
    Boutique shop;
    bool read = false;
};
// The shop as stored now; the one held, unread, when it cannot be read.
QCoro::Task<Fresh> freshShop(const SessionServices& services, Boutique held);

// The settings the step saves: the held ones with what the wizard asked for.
struct Asked {
    std::optional<QString> telephone;
    QString slug;
    QStringList typesOffre;
    std::optional<QString> accent;      // none: the stored one
    std::optional<QString> themeStyle;  // none: the stored one
};
SiteWebBoutique build(const Boutique& fresh, const Asked& asked);

}  // namespace MiseEnLigneSiteWeb
