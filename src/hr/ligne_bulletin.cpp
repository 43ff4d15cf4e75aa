/*
 * Turns a pay line to and from its stored map, and finds the current wording for a label stored in
 * another language. Reading never refuses a line for a bad number, since safeDouble brings each
 * one down to a finite value. For display, libelleShown compares the stored label with every
 * payroll text in every language, and lbParamsOf recovers the counts written into it.
 */
#include "hr/ligne_bulletin.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "hr/ligne_bulletin_keys.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// The labels the payroll writes, each stored in the language of its day.
const QStringList& lbPayrollLabelKeys() {
    static const QStringList keys{trKey("bulletin_line_base_salary"),    trKey("bulletin_line_base_salary_prorated"),
                                  trKey("bulletin_line_benefits_in_kind"), trKey("bulletin_line_primes"),
                                  trKey("bulletin_line_overtime"),        trKey("bulletin_line_unpaid_absence"),
                                  trKey("bulletin_line_income_tax"),      trKey("bulletin_line_health_insurance"),
                                  trKey("bulletin_line_life_insurance")};
    return keys;
}

// The placeholders' values when the label is the text with its "@name" filled by counts.
std::optional<TrParams> lbParamsOf(const QString& text, const QString& label) {
    // Example: the text "Leave @days d" becomes a pattern wanting digits where "@days" stands, so
    // the label "Leave 3 d" gives days = 3.
    static const QRegularExpression placeholder(QStringLiteral("@([a-z_]+)"));
    QString pattern = QStringLiteral("^");
    QStringList names;
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The fixed text is escaped because a translation may hold brackets or dots, which would
        // otherwise act as pattern signs and shift the group numbers.
        pattern += QRegularExpression::escape(text.mid(at, m.capturedStart() - at)) + QStringLiteral("(\\d+)");
        names << m.captured(1);
        at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(at)) + QStringLiteral("$");
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(label);
    // No value means the label is another text; an empty map means it matched a text without
    // placeholders. The caller relies on the difference.
    if (!m.hasMatch()) return std::nullopt;
    TrParams params;
    // Group 0 is the whole match, so the first name takes group 1.
    for (int i = 0; i < names.size(); ++i) params.insert(names[i], m.captured(i + 1));
    return params;
}
}  // namespace

QString LigneBulletin::libelleShown(const QString& libelle) {
    for (const QString& key : lbPayrollLabelKeys())
        for (const QString& locale : AppTranslations::locales()) {
            const std::optional<QString> text = AppTranslations::text(locale, key);
            if (!text) continue;
            if (const std::optional<TrParams> params = lbParamsOf(*text, libelle))
                return params->isEmpty() ? AppTranslations::tr(key) : AppTranslations::trParams(key, *params);
        }
    return libelle;
}

double LigneBulletin::safeDouble(const docdb::Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) {
        const double d = v.toDouble();
        // Infinity and NaN would spoil every sum they enter, so they count as 0.
        return std::isfinite(d) ? d : 0;
    }
    bool ok = false;
    const double parsed = records::textForm(v).value_or(QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

LigneBulletin LigneBulletin::fromJson(const docdb::Map& map) {
    namespace K = LigneBulletinKeys;
    LigneBulletin l;
    l.libelle = records::textForm(map.value(K::libelle)).value_or(QString());
    l.base = safeDouble(map.value(K::base));
    l.taux = safeDouble(map.value(K::taux));
    l.gain = safeDouble(map.value(K::gain));
    l.retenue = safeDouble(map.value(K::retenue));
    // No list of kinds is checked here: an unfamiliar one is kept as it was stored.
    l.type = records::textForm(map.value(K::type)).value_or(LigneBulletinType::normal);
    return l;
}

docdb::Map LigneBulletin::toJson() const {
    namespace K = LigneBulletinKeys;
    return docdb::Map{{K::libelle, libelle}, {K::base, base}, {K::taux, taux}, {K::gain, gain}, {K::retenue, retenue}, {K::type, type}};
}
