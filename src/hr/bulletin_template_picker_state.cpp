/*
 * Keeps the layout choice for one company in memory: load fills it from the stored layout, select
 * changes it, save stores it and preview renders a sample payslip in it. The changed signal tells
 * the screen to read the flags again. A task that touches its members after a wait first tests a
 * QPointer to the object, so closing the picker meanwhile is harmless and the result still reaches
 * the caller.
 */
#include "hr/bulletin_template_picker_state.h"

#include "foundation/app_translations.h"
#include "hr/bulletin_template_service.h"
#include "hr/bulletin_templates.h"
#include "hr/hr_rights.h"
#include "hr/payroll_error_text.h"
#include "hr/pdf_bulletin_api.h"

#include <QPointer>

BulletinTemplatePickerState::BulletinTemplatePickerState(HrSources sources, platform::HttpClient& http, Boutique shop, QObject* parent)
    : QObject(parent), sources_(sources), http_(http), shop_(std::move(shop)) {
    const docdb::Value id = shop_.entreprise.value(QStringLiteral("id"));
    if (!id.isNull()) entrepriseId_ = id.toString();
    // Without a company there is nothing to read, so the state starts out as loaded.
    loading_ = hasEntreprise();
}

bool BulletinTemplatePickerState::canSave() const { return HrRights::may(sources_.session, UserAction::gererBulletins); }

const BulletinTemplateDefinition& BulletinTemplatePickerState::selectedTemplate() const { return BulletinTemplates::byId(selectedId_); }

QCoro::Task<void> BulletinTemplatePickerState::load() {
    if (!hasEntreprise()) {
        loading_ = false;
        emit changed();
        co_return;
    }
    QPointer<BulletinTemplatePickerState> self(this);
    const BulletinTemplateService service(sources_);
    auto resolving = service.resolveForEntreprise(entrepriseId_);
    const BulletinTemplateDefinition stored = co_await resolving;
    if (!self) co_return;
    selectedId_ = stored.id;
    loading_ = false;
    emit changed();
}

void BulletinTemplatePickerState::select(int id) {
    // An id outside the catalogue becomes 1 before the comparison, so select(14) while layout 1 is
    // chosen emits nothing.
    const int normal = BulletinTemplates::byId(id).id;
    if (normal == selectedId_) return;
    selectedId_ = normal;
    emit changed();
}

QCoro::Task<BulletinTemplatePickerState::Outcome> BulletinTemplatePickerState::save() {
    // A second tap during a save gets a default Outcome, whose kind is ignored, and writes
    // nothing.
    if (saving_ || !hasEntreprise()) co_return Outcome{};
    QPointer<BulletinTemplatePickerState> self(this);
    saving_ = true;
    emit changed();
    Outcome out;
    try {
        const BulletinTemplateService service(sources_);
        auto saving = service.saveForEntreprise(entrepriseId_, selectedId_);
        co_await saving;
        out = Outcome{Outcome::Kind::saved, T("bulletin_template_saved"), T("operation_success")};
    } catch (const std::exception& e) {
        // The chosen layout stays selected after a failure, so the save can be tried again as it
        // is.
        out = Outcome{Outcome::Kind::failed, PayrollErrorText::of(e), T("error")};
    }
    if (self) {
        saving_ = false;
        emit changed();
    }
    co_return out;
}

QCoro::Task<BulletinTemplatePickerState::Preview> BulletinTemplatePickerState::preview() {
    Preview out;
    if (previewing_) {
        out.ignored = true;
        co_return out;
    }
    QPointer<BulletinTemplatePickerState> self(this);
    previewing_ = true;
    emit changed();
    // Fixed before the wait: choosing another layout during the build changes neither this PDF nor
    // its layoutId.
    const BulletinTemplateDefinition layout = selectedTemplate();
    out.layoutId = layout.id;
    try {
        const Bulletin sample = BulletinTemplateService(sources_).sampleBulletin(shop_, layout.id);
        out.fileName = PdfBulletinApi::fileName(sample);
        const PdfBulletinApi api(sources_, http_);
        auto building = api.buildDocument(sample, layout);
        out.document = co_await building;
        out.bytes = out.document.render();
    } catch (const std::exception& e) {
        out.error = PayrollErrorText::of(e);
    }
    if (self) {
        previewing_ = false;
        emit changed();
    }
    co_return out;
}
