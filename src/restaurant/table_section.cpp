/*
 * Converts a table between its stored map and TableSection, area included, and strips a leading
 * table word from a name.
 */
#include "restaurant/table_section.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "restaurant/table_section_keys.h"
#include "session/section_keys.h"

TableSection TableSection::fromJson(const QString& id, const docdb::Map& map) {
    TableSection t;
    // The id comes from the caller; an "id" inside the map is not read.
    t.id = id;
    t.nom = records::requiredText(map, TableSectionKeys::nom);
    const std::optional<docdb::Map> area = records::optionalMap(map, TableSectionKeys::section);
    if (!area) throw records::RecordError(records::ErrorKeys::missingField, TableSectionKeys::section);
    t.section = Section::fromJson(records::requiredText(*area, SectionKeys::id), *area);
    return t;
}

docdb::Map TableSection::toJson() const {
    return {{TableSectionKeys::id, id}, {TableSectionKeys::nom, nom}, {TableSectionKeys::section, section.toJson()}};
}

QString TableSection::nameAfterTableWord(const QString& nom) {
    const QString name = nom.trimmed();
    for (const QString& word : {AppTranslations::tr(QStringLiteral("table")), QStringLiteral("Table")}) {
        // The size test must come first, as at() needs a character after the word. "Table 2" goes
        // on and gives "2", while "Table" and "Tablette" do not match.
        if (name.size() <= word.size() || !name.startsWith(word, Qt::CaseInsensitive) || !name.at(word.size()).isSpace())
            continue;
        const QString rest = name.mid(word.size()).trimmed();
        if (!rest.isEmpty()) return rest;
    }
    return nom;
}
