/*
 * Reads, stores and demonstrates the payslip layout of a company. The company document decides;
 * the map embedded in a shop is a copy that resolveForBulletin uses when the document cannot give
 * an answer. Saving therefore writes both, the company first and then its shops, in batches of
 * limited size. Layout numbers pass through BulletinTemplates on reading and on writing, so what
 * comes out is a layout of the catalogue.
 */
#include "hr/bulletin_template_service.h"

#include "hr/hr_commit.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/collections.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "hr/bulletin_keys.h"
#include "hr/bulletin_templates.h"
#include "hr/hr_rights.h"
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/entreprise_keys.h"


namespace {
const QString kTplEntrepriseKey = QStringLiteral("entreprise");

// Gives nullopt for a missing document or a failed read, which lets the caller tell "no answer"
// from a choice. A document that exists always gives a number, since parseId turns an absent or
// unusable field into 1.
QCoro::Task<std::optional<int>> bulletinTplStoredChoice(WriteGuardService& guard, docdb::Database db, QString entrepriseId) {
    try {
        auto read = getDocOfflineSafe(guard, db.collection(Collections::entreprises).doc(entrepriseId));
        const docdb::DocumentSnapshot snap = co_await read;
        if (!snap.exists()) co_return std::nullopt;
        co_return BulletinTemplates::parseId(snap.data().value(EntrepriseKeys::modeleBulletin));
    } catch (const std::exception&) {
        // A layout must never stop a payslip from printing: the caller falls back.
        co_return std::nullopt;
    }
}
}  // namespace

int BulletinTemplateService::readEmbedded(const docdb::Value& value) {
    if (!value.isMap()) return BulletinTemplates::defaultId;
    return BulletinTemplates::parseId(value.toMap().value(EntrepriseKeys::modeleBulletin));
}

// With 7 in the company document and 3 in the shop's copy, the payslip prints in 7; if the
// document is missing or its read fails, it prints in 3. The copy is read first because it needs
// no wait and serves as the fallback.
QCoro::Task<BulletinTemplateDefinition> BulletinTemplateService::resolveForBulletin(Bulletin bulletin) const {
    const docdb::Value shopCompany = bulletin.employe.boutique.value(kTplEntrepriseKey);
    const int embedded = readEmbedded(shopCompany);
    std::optional<QString> id = bulletin.employe.entrepriseId();
    // The employee's own company id comes first; the id inside the shop's map is tried when the
    // employee has none.
    if (!id && shopCompany.isMap()) id = records::textForm(shopCompany.toMap().value(QStringLiteral("id")));
    if (id && !id->isEmpty()) {
        auto read = bulletinTplStoredChoice(s_.guard, s_.db, *id);
        const std::optional<int> stored = co_await read;
        if (stored) co_return BulletinTemplates::byId(*stored);
    }
    co_return BulletinTemplates::byId(embedded);
}

QCoro::Task<BulletinTemplateDefinition> BulletinTemplateService::resolveForEntreprise(QString entrepriseId) const {
    if (entrepriseId.isEmpty()) co_return BulletinTemplates::byId(std::nullopt);
    auto read = bulletinTplStoredChoice(s_.guard, s_.db, entrepriseId);
    const std::optional<int> stored = co_await read;
    co_return BulletinTemplates::byId(stored);
}

QCoro::Task<void> BulletinTemplateService::saveForEntreprise(QString entrepriseId, int layoutId) const {
    // The right and the company id are checked before the first read, so a refused call touches
    // nothing.
    HrRights::require(s_.session, UserAction::gererBulletins);
    if (entrepriseId.isEmpty())
        throw dorvik::Error(dorvik::Code::InvalidArgument, QStringLiteral("rh_no_entreprise_warning"),
                            tr(QStringLiteral("rh_no_entreprise_warning")));
    // Normalised once, so the company and its shops receive the same number: 12 is stored as 1 in
    // both.
    const int id = BulletinTemplates::byId(layoutId).id;
    const docdb::DocumentReference company = s_.db.collection(Collections::entreprises).doc(entrepriseId);
    auto companyRead = getDocOfflineSafe(s_.guard, company);
    const docdb::DocumentSnapshot stored = co_await companyRead;
    // The shops are read before the first write; if this query fails, the exception leaves the
    // company unchanged too.
    auto shopsRead = getQueryOfflineSafe(
        s_.guard, s_.db.collection(Collections::boutiques).where(records::entrepriseIdPath, docdb::Filter::Op::Eq, entrepriseId));
    const docdb::QuerySnapshot shops = co_await shopsRead;

    // The shops' copy is the company's record with the new choice: a copy that follows its
    // company is what the shared server lets a payroll manager write into a shop.
    std::optional<docdb::Map> copy;
    if (stored.exists()) {
        try {
            Entreprise record = Entreprise::fromJson(entrepriseId, stored.data());
            record.modeleBulletin = id;
            copy = record.toJson();
        } catch (const records::RecordError&) {
            copy.reset();  // a company without its name: only the choice is set in each copy
        }
    }
    // The company's update takes the first place of the first batch, so that batch has room for
    // 449 shops. With 1000 shops there are 1001 writes, in batches of 450, 450 and 101.
    std::vector<docdb::WriteBatch> batches(1, s_.db.batch());
    batches.back().update(company, docdb::Map{{EntrepriseKeys::modeleBulletin, id}});
    for (const docdb::DocumentSnapshot& shop : shops.docs()) {
        if (batches.back().size() >= kWritesPerBatch) batches.push_back(s_.db.batch());
        // With a copy, the shop's whole embedded map is replaced. Without one, the dotted path
        // sets just the choice inside the map and leaves its other fields alone.
        const docdb::Map patch =
            copy ? docdb::Map{{kTplEntrepriseKey, *copy}}
                 : docdb::Map{{kTplEntrepriseKey + QLatin1Char('.') + EntrepriseKeys::modeleBulletin, id}};
        batches.back().update(s_.db.collection(Collections::boutiques).doc(shop.id()), patch);
    }
    // Committed one at a time and in order: the company's choice, which resolveForBulletin prefers
    // to the copies, goes out before the shops of later batches. An exception ends the loop.
    for (docdb::WriteBatch& batch : batches) {
        auto commit = hrCommit(s_.guard, std::move(batch), QStringLiteral("hr: payslip layout"));
        co_await commit;
    }
}

// The layout id is put into a copy of the company map, and that copy goes into both the employee
// and his shop, so the sample carries the same choice wherever it is looked up. The boutique
// passed in is not altered.
Bulletin BulletinTemplateService::sampleBulletin(const Boutique& boutique, int layoutId) const {
    const int id = BulletinTemplates::byId(layoutId).id;
    docdb::Map company = boutique.entreprise;
    company.insert(EntrepriseKeys::modeleBulletin, id);
    docdb::Map shop = boutique.toJson();
    shop.insert(kTplEntrepriseKey, company);

    Employer e;
    e.id = QStringLiteral("preview");
    e.nom = tr(QStringLiteral("preview_employee_name"));
    e.poste = tr(QStringLiteral("preview_employee_role"));
    e.departement = tr(QStringLiteral("preview_employee_dept"));
    e.matricule = QStringLiteral("EMP-001");
    e.typeContrat = QStringLiteral("CDI");
    e.tempsTravail = QStringLiteral("40h");
    e.salaireBase = 2500000;
    e.dateEngagement = QDateTime(QDate(2022, 3, 15), QTime(0, 0));
    e.telephone = boutique.telephone.value_or(QString());
    const QString shopEmail = boutique.email.value_or(QString()).trimmed();
    // A shop email made of spaces counts as empty after trimming and gives way to the placeholder.
    e.email = shopEmail.isEmpty() ? samplePlaceholderEmail : shopEmail;
    e.nomBanque = boutique.banque;
    e.status = EmployerStatus::actif;
    e.boutique = shop;
    e.entreprise = company;

    const QDateTime now = s_.clock.now();
    Bulletin b;
    b.id = QStringLiteral("preview");
    b.employe = std::move(e);
    // The month is text of two digits: March gives "03".
    b.periode = QStringLiteral("%1").arg(now.date().month(), 2, 10, QLatin1Char('0'));
    b.annee = now.date().year();
    b.dateBulletin = now;
    const auto line = [](const char* libelle, const char* type, double base, double gain, double retenue) {
        LigneBulletin l;
        l.libelle = QString::fromUtf8(libelle);
        l.type = QString::fromUtf8(type);
        l.base = base;
        l.taux = 1;
        l.gain = gain;
        l.retenue = retenue;
        return l;
    };
    b.lignes = {line("Salaire de base", "normal", 2500000, 2500000, 0), line("Prime performance", "prime", 150000, 150000, 0),
                line("Mutuelle sante", "deduction", 2500000, 0, 45000)};
    // Totals are summed from the lines so that the sample adds up: gains 2500000 + 150000 make
    // 2650000, deductions 45000, net 2605000. The base of a line is shown but not summed.
    for (const LigneBulletin& l : b.lignes) {
        b.totalBrut += l.gain;
        b.totalRetenues += l.retenue;
    }
    b.totalNet = b.totalBrut - b.totalRetenues;
    b.heuresTravaillees = 176;
    b.heuresSupplementaires = 4;
    b.congesPayes = 0;
    b.statut = BulletinStatut::brouillon;
    b.heuresEstimees = false;
    return b;
}
