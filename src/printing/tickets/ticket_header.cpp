/*
 * Turns an order's optional customer, waiter and table maps into labelled lines, returned as bytes
 * for the caller to place on its ticket. A missing map leaves out its whole block, while a missing
 * field inside a present map still prints its label with nothing after it.
 */
#include "printing/tickets/ticket_header.h"

#include "foundation/record_fields.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "printing/tickets/ticket_kit.h"
#include "session/section_keys.h"
#include "session/utilisateur_keys.h"

namespace TicketHeader {

using EscPos::Style;

QString field(const std::optional<docdb::Map>& map, const QString& key) {
    if (!map) return {};
    return records::textForm(map->value(key)).value_or(QString());
}

QByteArray customer(EscPos::Generator& g, const Commande& c, const QString& nameKey, const QString& phoneKey) {
    if (!c.client) return {};
    QByteArray b;
    b += g.text(TicketKit::clean(QStringLiteral("Client: ") + field(c.client, nameKey)));
    b += g.text(QStringLiteral("Telephone: ") + field(c.client, phoneKey));
    b += g.text(TicketKit::clean(QStringLiteral("Adresse: ") + field(c.client, ClientKeys::adresse)));
    b += g.rule();
    return b;
}

QByteArray serviceBlocks(EscPos::Generator& g, const Commande& c) {
    QByteArray b;
    // Each block brings its own closing rule, so an order with a table and no waiter prints no
    // stray rule.
    if (c.serveur) {
        b += g.text(TicketKit::clean(QStringLiteral("Serveur: ") + field(c.serveur, UtilisateurKeys::nom)));
        b += g.rule();
    }
    if (c.table) {
        b += g.text(TicketKit::clean(QStringLiteral("Table: ") + field(c.table, CommandeKeys::tableNom)));
        const docdb::Value section = c.table->value(CommandeKeys::tableSection);
        // A section stored as anything but a map counts as absent, and the line then prints
        // "Section: " alone.
        const std::optional<docdb::Map> sectionMap = section.isMap() ? std::optional<docdb::Map>(section.toMap()) : std::nullopt;
        b += g.text(TicketKit::clean(QStringLiteral("Section: ") + field(sectionMap, SectionKeys::nom)));
        b += g.rule();
    }
    return b;
}

}  // namespace TicketHeader
