/*
 * Turns stored transactions into semicolon-separated text and hands the file to the share service.
 * csvLines works on the raw documents: small helpers read each field by its stored type and fall
 * back to empty text or an empty map, so a document with a missing field still gives a full line.
 * shareTransactionsCsv runs strictly in order: right, query, file, share, audit trace. The trace
 * comes last because an exception at either wait leaves the function before it.
 */
#include "real_estate/immobilier_export_service.h"

#include "clock/clock.h"
#include "foundation/file_texts.h"
#include "foundation/money.h"
#include "foundation/search_terms.h"
#include "pdf/pdf_printing.h"
#include "real_estate/acteur_immobilier_keys.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

#include <QStringList>

namespace {
namespace IesTK = TransactionImmobiliereKeys;

// A whole number is written in decimal, so a reference stored as 42 gives "42"; a value that is
// neither text nor an integer gives empty text.
QString iesText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    return {};
}

// The empty map lets a nested read such as the tenant's name go on without a test.
docdb::Map iesMapOf(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map{};
}

// Letters only, lower-cased and without accents: "En Attente", "en_attente" and "enAttente" meet.
QString iesFolded(const QString& text) {
    QString out;
    for (const QChar c : SearchTerms::replaceAccentedCharacters(text).toLower())
        if (c.isLetter()) out += c;
    return out;
}

// The label a person reads for a stored kind or status, whether the label or a code was stored;
// anything else as stored.
template <typename E>
QString iesLabel(const QString& stored, std::initializer_list<E> values, QString (*label)(E)) {
    // Both sides are folded before they are compared, and the label comes back in its own
    // spelling.
    const QString folded = iesFolded(stored);
    for (E v : values)
        if (iesFolded(label(v)) == folded) return label(v);
    return stored;
}
}  // namespace

QString ImmobilierExportService::fileName(const QString& shopId, qint64 ms) {
    return QStringLiteral("transactions_immo_") + shopId + QLatin1Char('_') + QString::number(ms) + QStringLiteral(".csv");
}

QStringList ImmobilierExportService::csvLines(const std::vector<docdb::Map>& transactions, const QString& devise) {
    // Settled once, so that the conversion, the number of decimals and the Devise column agree.
    const QString currency = devise.isEmpty() ? Money::defaultCurrency : devise;
    const int decimals = Money::getCurrencyDecimals(currency);
    QStringList out{kHeader};
    out.reserve(qsizetype(transactions.size()) + 1);
    for (const docdb::Map& t : transactions) {
        const docdb::Value due = t.value(IesTK::datePrevue);
        const docdb::Value montant = t.value(IesTK::montant);
        const docdb::Map tenant = iesMapOf(t, IesTK::locataire);
        using TT = TypeTransaction;
        using ST = StatutTransaction;
        // Eight fields in the order of kHeader's eight columns: adding or moving one means
        // changing both. A transaction without a numeric amount leaves its currency empty too. The
        // due day is the local one, so 23:30 UTC prints as the next day in UTC+1.
        const QStringList fields{
            iesText(t, IesTK::reference),
            iesLabel(iesText(t, IesTK::type), {TT::loyer, TT::charges, TT::caution, TT::penalite, TT::remboursement, TT::frais},
                     &TransactionLabels::type),
            // The amount in currency units, as a number: 1500,50 for 150050 cents.
            montant.isNumber() ? FileTexts::csvNumber(Money::montantStoredToMajeur(montant.toDouble(), currency), decimals) : QString(),
            montant.isNumber() ? currency : QString(),
            iesLabel(iesText(t, IesTK::statut), {ST::paye, ST::enAttente, ST::enRetard, ST::annule}, &TransactionLabels::statut),
            due.isTimestamp() ? due.toDateTime().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
            iesText(iesMapOf(t, IesTK::bien), BienImmobilierKeys::nom),
            (iesText(tenant, ActeurImmobilierKeys::prenom) + QLatin1Char(' ') + iesText(tenant, ActeurImmobilierKeys::nom)).trimmed(),
        };
        QStringList written;
        // Each field is escaped before the join; afterwards a ";" inside a name could no longer be
        // told from a separator.
        for (const QString& f : fields) written << FileTexts::csvField(f);
        out << written.join(QLatin1Char(';'));
    }
    return out;
}

QCoro::Task<void> ImmobilierExportService::shareTransactionsCsv(Boutique shop, std::optional<StatutTransaction> statut) const {
    ImmoErrors::requireAny(s_.session, {UserAction::genererDocumentsImmobiliers});
    auto reading = TransactionImmobiliere::getByBoutique(s_.db, shop, statut).limit(kMaxLignes).get();
    const docdb::QuerySnapshot snap = co_await reading;
    std::vector<docdb::Map> rows;
    rows.reserve(snap.docs().size());
    for (const docdb::DocumentSnapshot& doc : snap.docs()) rows.push_back(doc.data());
    const QByteArray bytes = FileTexts::csvFile(csvLines(rows, shop.devise));
    auto sharing = share_.share(bytes, fileName(shop.id, s_.clock.nowMs()));
    co_await sharing;
    ImmobilierAuditService(s_).log(QStringLiteral("transactions.export_csv"), shop, shop.id, QStringLiteral("boutique"),
                                   docdb::Map{{"rows", qint64(rows.size())}});
}
