/*
 * Holds the table of payslip layouts and the lookups that turn any number or stored value into one
 * of them. Stored values go through parseId, which hands the number to byId, which picks from the
 * list in all. The layouts keep translation keys rather than texts, so label and description
 * follow a change of language without rebuilding the table.
 */
#include "hr/bulletin_templates.h"

#include "foundation/app_translations.h"
#include "session/entreprise.h"

QString BulletinTemplateDefinition::label() const { return tr(labelKey); }
QString BulletinTemplateDefinition::description() const { return tr(descriptionKey); }

namespace BulletinTemplates {

namespace {
// The values fill the structure by position, so their order here must follow the order of its
// fields. A field added in the middle of the structure has to be added at the same place here.
BulletinTemplateDefinition bulletinTemplateOf(int id, QString label, QString description, BulletinHeaderVariant header,
                                              BulletinTableVariant table, BulletinTotalsVariant totals,
                                              BulletinMetricsVariant metrics, double mh, double mv, double scale,
                                              quint32 accent) {
    return {id, std::move(label), std::move(description), header, table, totals, metrics, mh, mv, scale, accent};
}
}  // namespace

const std::vector<BulletinTemplateDefinition>& all() {
    using H = BulletinHeaderVariant;
    using T = BulletinTableVariant;
    using S = BulletinTotalsVariant;
    using M = BulletinMetricsVariant;
    // Built on the first call and kept until the program ends, so references handed out by all and
    // byId stay valid. The entry with id n must stand at position n - 1, because byId finds it by
    // position and does not compare ids.
    static const std::vector<BulletinTemplateDefinition> list{
        bulletinTemplateOf(1, trKey("bulletin_tpl_classic"), trKey("bulletin_tpl_classic_desc"),
                            H::standard, T::light, S::right, M::row, 48, 44, 1.0, 0xFF111111),
        bulletinTemplateOf(2, trKey("bulletin_tpl_modern"), trKey("bulletin_tpl_modern_desc"),
                            H::topBand, T::light, S::boxed, M::row, 48, 44, 1.0, 0xFF1F2937),
        bulletinTemplateOf(3, trKey("bulletin_tpl_compact"), trKey("bulletin_tpl_compact_desc"),
                            H::compact, T::light, S::right, M::inline_, 36, 32, 0.92, 0xFF111111),
        bulletinTemplateOf(4, trKey("bulletin_tpl_framed"), trKey("bulletin_tpl_framed_desc"),
                            H::standard, T::bordered, S::right, M::row, 48, 44, 1.0, 0xFF111111),
        bulletinTemplateOf(5, trKey("bulletin_tpl_stripe"), trKey("bulletin_tpl_stripe_desc"),
                            H::standard, T::striped, S::right, M::row, 48, 44, 1.0, 0xFF111111),
        bulletinTemplateOf(6, trKey("bulletin_tpl_corporate"), trKey("bulletin_tpl_corporate_desc"),
                            H::centered, T::bordered, S::fullBar, M::grid, 48, 44, 1.0, 0xFF111111),
        bulletinTemplateOf(7, trKey("bulletin_tpl_executive"), trKey("bulletin_tpl_executive_desc"),
                            H::split, T::light, S::boxed, M::row, 48, 44, 1.0, 0xFF374151),
        bulletinTemplateOf(8, trKey("bulletin_tpl_ledger"), trKey("bulletin_tpl_ledger_desc"),
                            H::standard, T::ledger, S::table, M::row, 48, 44, 1.0, 0xFF111111),
        bulletinTemplateOf(9, trKey("bulletin_tpl_minimal"), trKey("bulletin_tpl_minimal_desc"),
                            H::compact, T::light, S::fullBar, M::inline_, 52, 48, 1.0, 0xFF111111),
        bulletinTemplateOf(10, trKey("bulletin_tpl_formal"), trKey("bulletin_tpl_formal_desc"),
                            H::topBand, T::bordered, S::boxed, M::pills, 48, 44, 1.0, 0xFF0F172A),
    };
    return list;
}

const BulletinTemplateDefinition& byId(std::optional<qint64> id) {
    const std::vector<BulletinTemplateDefinition>& list = all();
    // The range is tested on the 64-bit value, before any narrowing, so a huge stored number
    // cannot wrap round into a valid id. Id 10 gives index 9; 0, 11 or no id gives the first
    // layout.
    if (!id || *id < 1 || *id > qint64(list.size())) return list.front();
    return list[size_t(*id - 1)];
}

int parseId(const docdb::Value& value) { return byId(Entreprise::readModeleBulletin(value)).id; }

}  // namespace BulletinTemplates
