#pragma once

#include "docdb/value.h"
#include "hr/bulletin.h"
#include "hr/bulletin_template_definition.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

class Boutique;

// The company's payslip layout: where it is stored ("modele_bulletin" of the company document,
// copied into each shop's embedded "entreprise" map), which one a payslip is printed in, and the
// sample payslip the layout picker previews. Reads never fail outward: they fall back to the
// embedded choice, then layout 1. The service must outlive the tasks it starts.
class BulletinTemplateService {
public:
    explicit BulletinTemplateService(HrSources sources) : s_(sources) {}

    // An embedded company map's choice; 1 for anything that is no map.
    static int readEmbedded(const docdb::Value& value);
    // The company document's choice when the payslip's company has one (a document without the
    // field gives 1, whatever the copies say); otherwise its shop copy's.
    QCoro::Task<BulletinTemplateDefinition> resolveForBulletin(Bulletin bulletin) const;
    // The company document's choice; 1 when it is missing or cannot be read.
    QCoro::Task<BulletinTemplateDefinition> resolveForEntreprise(QString entrepriseId) const;
    // Needs gererBulletins. The company document and every shop's copy in one batch (batches of
    // 450 writes when the company has more shops), each copy rewritten from the company's record
    // with the choice; an id outside 1 to 10 stores 1. Fails with
    // "rh_no_entreprise_warning" without a company id, with the shops' read error, or with the
    // batch's refusal when it came within the bounded wait.
    QCoro::Task<void> saveForEntreprise(QString entrepriseId, int layoutId) const;
    // The demonstration payslip of the shop in that layout; nothing is written.
    Bulletin sampleBulletin(const Boutique& boutique, int layoutId) const;

    static constexpr int kWritesPerBatch = 450;
    static inline const QString samplePlaceholderEmail = QStringLiteral("employe@exemple.com");

private:
    HrSources s_;
};
