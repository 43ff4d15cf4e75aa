#pragma once

#include "docdb/types.h"
#include "docdb/value.h"

#include <QString>

#include <optional>

// The order list's filters. The query sends only the first active one in this order (the
// server filter); the others are checked on each result by matchesClientFilters.
struct OrderFilters {
    QString terme;
    bool credit = false;
    bool remise = false;
    QString produit;
    QString methode;
    QString client;
    QString caissier;
    QString statutExpedition;
    QString statutPressing;
    std::optional<bool> commandeEnGros;
    std::optional<bool> vitrine;

    enum class Server {
        none, terme, credit, remise, produit, methode, client, caissier, statutExpedition, statutPressing,
        commandeEnGros, vitrine
    };
    // The filter the query sends; wholesale and storefront only when asked as true, since the
    // query cannot ask for "not true".
    Server serverFilter() const;
    // A search by text, a credit list and a discount list span all days.
    bool spansAllDays() const;
    // Whether results must also pass matchesClientFilters.
    bool hasClientSideOrderFilters() const;
    // The order's stored map passes every active filter but the server one; with open
    // restaurant orders, other pro-formas fail; an order of a currency archive always fails.
    bool matchesClientFilters(const docdb::Map& order, bool includeOpenRestaurantOrders) const;
    // The same on a stored order, reading only the fields the active filters name.
    bool matchesClientFilters(const docdb::DocumentSnapshot& order, bool includeOpenRestaurantOrders) const;
    // Every active filter, the server one too: for orders no query has narrowed (an archive's).
    bool matchesAllFilters(const docdb::Map& order) const;

private:
    // Every active filter but the one the query already asked (none: all of them).
    bool matches(const docdb::Map& order, Server skipped) const;

    friend bool operator==(const OrderFilters&, const OrderFilters&) = default;
};
