/*
 * Converts the display's snapshot and its lines to and from the stored map. Reading goes through
 * the text form of each value, so that a number written as text by another application still
 * counts, and unusable fields fall back one by one to a default or to none. Writing gives the same
 * set of keys in every mode. The two mode tests at the end tell the view which of its forms to
 * take.
 */
#include "customer_display/customer_display_snapshot.h"

#include "customer_display/customer_display_snapshot_keys.h"
#include "foundation/record_fields.h"

namespace K = CustomerDisplaySnapshotKeys;
namespace L = CustomerDisplayLineKeys;

namespace {

std::optional<QString> optionalTextForm(const docdb::Map& map, const QString& key) { return records::textForm(map.value(key)); }
QString textForm(const docdb::Map& map, const QString& key) { return optionalTextForm(map, key).value_or(QString()); }

// The value's text as a plain decimal integer: 12.5, 1500.0 or a word are none.
std::optional<qint64> plainWhole(const docdb::Map& map, const QString& key) {
    const std::optional<QString> text = optionalTextForm(map, key);
    if (!text) return std::nullopt;
    bool ok = false;
    // Takes the whole text or nothing: "3" gives 3, while a number too large for 64 bits gives
    // none, like a word.
    const qint64 n = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
// For fields that cannot be absent. An amount of 12.5 reads as 0, not as 12.
qint64 wholeOrZero(const docdb::Map& map, const QString& key) { return plainWhole(map, key).value_or(0); }

}  // namespace

CustomerDisplayLine CustomerDisplayLine::fromJson(const docdb::Map& map) {
    CustomerDisplayLine l;
    l.nom = textForm(map, L::nom);
    l.quantite = wholeOrZero(map, L::quantite);
    l.prixUnitaire = wholeOrZero(map, L::prixUnitaire);
    l.totalLigne = wholeOrZero(map, L::totalLigne);
    // Stays none when absent, unlike the name, which becomes an empty text.
    l.note = optionalTextForm(map, L::note);
    return l;
}

docdb::Map CustomerDisplayLine::toJson() const {
    return docdb::Map{{L::nom, nom},
                      {L::quantite, quantite},
                      {L::prixUnitaire, prixUnitaire},
                      {L::totalLigne, totalLigne},
                      {L::note, records::nullable(note)}};
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::fromJson(const docdb::Map& map) {
    CustomerDisplaySnapshot s;
    // Only a missing mode becomes idle here. An unknown word is kept as read; it then fails both
    // isCart() and isThankYou(), and the view shows idle.
    s.mode = optionalTextForm(map, K::mode).value_or(CustomerDisplayModes::idle);
    s.boutiqueNom = textForm(map, K::boutiqueNom);
    s.boutiqueLogo = optionalTextForm(map, K::boutiqueLogo);
    s.devise = textForm(map, K::devise);
    s.welcomeMessage = textForm(map, K::welcomeMessage);
    s.showPrices = records::boolOr(map, K::showPrices, true);
    // A value that is no array leaves the list empty, and an entry that is no map is skipped, so
    // one bad line does not cost the others.
    if (const docdb::Value items = map.value(K::items); items.isArray())
        for (const docdb::Value& item : items.toArray())
            if (item.isMap()) s.items.push_back(CustomerDisplayLine::fromJson(item.toMap()));
    s.total = wholeOrZero(map, K::total);
    s.remise = wholeOrZero(map, K::remise);
    s.numeroCommande = optionalTextForm(map, K::numeroCommande);
    // None is kept apart from 0: the view falls back to the total only when no paid amount was
    // given, and shows a paid 0 as 0.
    s.montantTotal = plainWhole(map, K::montantTotal);
    s.message = optionalTextForm(map, K::message);
    s.locale = optionalTextForm(map, K::locale).value_or(CustomerDisplayLocales::fr);
    s.updatedAt = wholeOrZero(map, K::updatedAt);
    return s;
}

docdb::Map CustomerDisplaySnapshot::toJson() const {
    docdb::Array lines;
    lines.reserve(size_t(items.size()));
    for (const CustomerDisplayLine& l : items) lines.push_back(l.toJson());
    // Optional fields are written even when they hold nothing, a missing paid amount as null, so a
    // reader finds each key whatever the mode.
    return docdb::Map{{K::mode, mode},
                      {K::boutiqueNom, boutiqueNom},
                      {K::boutiqueLogo, records::nullable(boutiqueLogo)},
                      {K::devise, devise},
                      {K::welcomeMessage, welcomeMessage},
                      {K::showPrices, showPrices},
                      {K::items, std::move(lines)},
                      {K::total, total},
                      {K::remise, remise},
                      {K::numeroCommande, records::nullable(numeroCommande)},
                      {K::montantTotal, montantTotal ? docdb::Value(*montantTotal) : docdb::Value()},
                      {K::message, records::nullable(message)},
                      {K::locale, locale},
                      {K::updatedAt, updatedAt}};
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::idle(qint64 nowMs) {
    CustomerDisplaySnapshot s;
    s.mode = CustomerDisplayModes::idle;
    s.locale = CustomerDisplayLocales::fr;
    // The time comes from the caller, so this class reads no clock. The shop's name, currency and
    // welcome text stay empty, and the view puts its own defaults in their place where it has
    // them.
    s.updatedAt = nowMs;
    return s;
}

// A cart without lines is no cart: a sale just opened or just emptied is shown as idle.
bool CustomerDisplaySnapshot::isCart() const { return mode == CustomerDisplayModes::cart && !items.isEmpty(); }
bool CustomerDisplaySnapshot::isThankYou() const { return mode == CustomerDisplayModes::thankYou; }
