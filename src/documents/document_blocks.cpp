/*
 * Prints a shop's identity from its stored map rather than from a typed object. shopHeader asks
 * hasValue before it prints an optional field, and both read through field, so the test and the
 * printed text follow the same conversion. The name line has no such test and stays even when
 * empty.
 */
#include "documents/document_blocks.h"

#include "foundation/app_translations.h"
#include "session/auth_form_rules.h"
#include "session/boutique_keys.h"

using namespace pdf;

namespace DocumentBlocks {

// A null, a boolean, a list or a map gives the same empty text as a missing key. An integer 12
// becomes "12", so a phone stored as a number still prints.
QString field(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// A stored number 0 counts as a value, since field writes it as "0"; a text of spaces does not.
bool hasValue(const docdb::Map& map, const QString& key) { return !field(map, key).trimmed().isEmpty(); }

BlockPtr shopHeader(const docdb::Map& shop, const QByteArray& logo) {
    const TextStyle small = TextStyle{}.withSize(10);
    std::vector<BlockPtr> lines{text(field(shop, BoutiqueKeys::nom), TextStyle{}.withSize(14).withBold(), Align::Right)};
    const std::pair<QString, QString> optional[] = {{trKey("address"), QStringLiteral("adresse")},
                                                    {trKey("phone"), QStringLiteral("telephone")},
                                                    {trKey("email"), QStringLiteral("email")},
                                                    {trKey("bank"), QStringLiteral("banque")},
                                                    {trKey("rib"), QStringLiteral("rib")}};
    for (const auto& [label, key] : optional) {
        if (!hasValue(shop, key)) continue;
        // A shop registered earlier holds its owner's sign-in address, which no customer can write to.
        if (key == QLatin1String("email") && AuthFormRules::isSignInAddress(field(shop, key))) continue;
        lines.push_back(text(tr(label) + QStringLiteral(" : ") + field(shop, key), small, Align::Right));
    }
    return row({{image(logo, 60, 60), 0, 60}, {column(std::move(lines), Align::Left, 1), 1}}, VAlign::Top, 12);
}

}  // namespace DocumentBlocks
