#include "documents/document_blocks.h"

#include "foundation/app_translations.h"

using namespace pdf;

namespace DocumentBlocks {

QString field(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

bool hasValue(const docdb::Map& map, const QString& key) { return !field(map, key).trimmed().isEmpty(); }

BlockPtr shopHeader(const docdb::Map& shop, const QByteArray& logo) {
    const TextStyle small = TextStyle{}.withSize(10);
    std::vector<BlockPtr> lines{
        text(field(shop, QStringLiteral("nom")), TextStyle{}.withSize(14).withBold(), Align::Right),
        text(tr(QStringLiteral("address")) + QStringLiteral(" : ") + field(shop, QStringLiteral("adresse")), small, Align::Right),
        text(tr(QStringLiteral("phone")) + QStringLiteral(" : ") + field(shop, QStringLiteral("telephone")), small, Align::Right),
    };
    const std::pair<QString, QString> optional[] = {
        {trKey("email"), QStringLiteral("email")}, {trKey("bank"), QStringLiteral("banque")}, {trKey("rib"), QStringLiteral("rib")}};
    for (const auto& [label, key] : optional)
        if (hasValue(shop, key)) lines.push_back(text(tr(label) + QStringLiteral(" : ") + field(shop, key), small, Align::Right));
    return row({{image(logo, 60, 60), 0, 60}, {column(std::move(lines), Align::Left, 1), 1}}, VAlign::Top, 12);
}

}  // namespace DocumentBlocks
