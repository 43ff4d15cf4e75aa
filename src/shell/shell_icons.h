/*
 * Holds the icon names as shared string constants; being inline, each is one object for the whole
 * program, however many units include the header.
 */
#pragma once

#include <QString>

// The icon of each destination; the drawer entry and the bottom-bar tab of one screen share it.
namespace ShellIcons {
// QStringLiteral lays the characters out at compile time, so copying one of these into a menu row
// allocates no text.
inline const QString dashboard = QStringLiteral("dashboard");
// The constant names the destination and the string names the picture, so the two often differ:
// hr, for instance, is drawn as "badge".
inline const QString cashRegister = QStringLiteral("point_of_sale");
inline const QString invoices = QStringLiteral("receipt_long");
inline const QString proforma = QStringLiteral("request_quote");
inline const QString hr = QStringLiteral("badge");
inline const QString immo = QStringLiteral("apartment");
inline const QString camions = QStringLiteral("local_shipping");
inline const QString expenses = QStringLiteral("account_balance_wallet");
inline const QString clients = QStringLiteral("people");
inline const QString coupons = QStringLiteral("local_offer");
inline const QString categories = QStringLiteral("category");
inline const QString articles = QStringLiteral("inventory_2");
inline const QString inventory = QStringLiteral("assignment_turned_in");
inline const QString warehouses = QStringLiteral("warehouse");
inline const QString suppliers = QStringLiteral("handshake");
inline const QString purchaseOrders = QStringLiteral("assignment");
inline const QString stockMovement = QStringLiteral("swap_horiz");
inline const QString vitrine = QStringLiteral("storefront");
inline const QString djomy = QStringLiteral("payments");
// One suffix apart from vitrine's "storefront"; the two destinations keep separate icons.
inline const QString shops = QStringLiteral("store");
inline const QString users = QStringLiteral("group");
inline const QString roles = QStringLiteral("admin_panel_settings");
inline const QString kitchen = QStringLiteral("restaurant");
inline const QString printers = QStringLiteral("print");
inline const QString myAccount = QStringLiteral("account_circle");
inline const QString smsCampaign = QStringLiteral("campaign");
inline const QString logout = QStringLiteral("logout");
inline const QString menu = QStringLiteral("menu");
}  // namespace ShellIcons
