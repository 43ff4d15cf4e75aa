#pragma once

#include "checkout/checkout_args.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class Navigator;

// The checkout page as a route of the window's page stack, opened by the selling screen and
// the drafts list through their checkout port.
namespace PaiementScreen {

inline const QString route = QStringLiteral("paiement");

// Registers the route (called by registerCheckoutRoutes()).
void registerRoute();
// Pushes the page with these arguments and completes when it leaves the stack: the saved
// sale's result, or none (closed, or a draft saved).
QCoro::Task<std::optional<CheckoutResult>> open(CheckoutArgs args);
// Where open() pushes: the window's navigator unless a caller says otherwise (none restores it).
void setNavigatorProvider(std::function<Navigator*()> provider);

}  // namespace PaiementScreen
