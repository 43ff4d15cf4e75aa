#include "real_estate/immobilier_export_service.h"

#include "clock/clock.h"
#include "foundation/file_texts.h"
#include "pdf/pdf_printing.h"
#include "real_estate/immo_errors.h"
#include "real_estate/immobilier_audit_service.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

#include <QStringList>

namespace {
namespace IesTK = TransactionImmobiliereKeys;

QString iesText(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    return {};
}

docdb::Map iesMapOf(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map{};
}
}  // namespace

QString ImmobilierExportService::fileName(const QString& shopId, qint64 ms) {
    return QStringLiteral("transactions_immo_") + shopId + QLatin1Char('_') + QString::number(ms) + QStringLiteral(".csv");
}

QString ImmobilierExportService::csvText(const std::vector<docdb::Map>& transactions) {
    QString out = kHeader + QLatin1Char('\n');
    for (const docdb::Map& t : transactions) {
        const docdb::Value due = t.value(IesTK::datePrevue);
        const docdb::Map tenant = iesMapOf(t, IesTK::locataire);
        const QStringList fields{
            iesText(t, IesTK::reference),
            iesText(t, IesTK::type),
            iesText(t, IesTK::montant),
            iesText(t, IesTK::statut),
            due.isTimestamp() ? due.toDateTime().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
            iesText(iesMapOf(t, IesTK::bien), QStringLiteral("nom")),
            (iesText(tenant, QStringLiteral("prenom")) + QLatin1Char(' ') + iesText(tenant, QStringLiteral("nom"))).trimmed(),
        };
        QStringList written;
        for (const QString& f : fields) written << FileTexts::csvField(f);
        out += written.join(QLatin1Char(';')) + QLatin1Char('\n');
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
    const QByteArray bytes = csvText(rows).toUtf8();
    auto sharing = share_.share(bytes, fileName(shop.id, s_.clock.nowMs()));
    co_await sharing;
    ImmobilierAuditService(s_).log(QStringLiteral("transactions.export_csv"), shop, shop.id, QStringLiteral("boutique"),
                                   docdb::Map{{"rows", qint64(rows.size())}});
}
