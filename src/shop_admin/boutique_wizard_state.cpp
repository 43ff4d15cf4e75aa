/*
 * Drives the two-step shop form from its opening texts to the saved document. initialValues()
 * fills the form, next() checks the first step before moving on, and submit() checks both steps
 * again, has BoutiqueWizardValues build the document and sends it to the admin service's create or
 * update. An edit takes one more step in between, merging its storefront part over what is stored
 * now. The typed texts stay with the caller and are passed in; this object keeps the kinds of
 * offer, the picked logo, the step and the busy flag.
 */
#include "shop_admin/boutique_wizard_state.h"

#include "session/session_services.h"
#include "shop_admin/boutique_admin_service.h"
#include "session/site_web_persist.h"
#include "shop_admin/boutique_wizard_values.h"

#include "foundation/record_fields.h"

#include <QDebug>
#include <QRegularExpression>

namespace K = BoutiqueKeys;

namespace {
// Twelve significant digits give 14.6937 back as typed, without binary rounding noise; no value
// gives an empty text.
QString decimalText(const std::optional<double>& v) { return v ? QString::number(*v, 'g', 12) : QString(); }
}  // namespace

const QStringList& BoutiqueWizardState::stepFields(int step) {
    // submit() walks these lists in order, so the order also decides which failing field is
    // reported first.
    static const QStringList general = {K::nom, K::typeActivite, K::telephone, K::email, K::codeMarchand};
    static const QStringList address = {K::adresse, K::latitude, K::longitude, K::delais, K::caisse};
    return step == 0 ? general : address;
}

const QStringList& BoutiqueWizardState::requiredFields() {
    static const QStringList required = {K::nom, K::typeActivite, K::telephone, K::adresse, K::delais};
    return required;
}

BoutiqueWizardState::BoutiqueWizardState(BoutiqueAdminService& admin, std::optional<Boutique> edited, QObject* parent)
    : QObject(parent), admin_(admin), edited_(std::move(edited)),
      types_(edited_ ? edited_->siteWeb.typesOffre : OffreTypes::all()) {
    // An edited shop may hold no kinds. With this line and setTypesOffre ignoring empty lists,
    // types_ stays filled.
    if (types_.isEmpty()) types_ = OffreTypes::all();
}

QVariantMap BoutiqueWizardState::initialValues() const {
    QVariantMap v;
    if (!edited_) {
        v.insert(K::caisse, false);
        // A new shop starts with the deadline a shop without one reads as.
        v.insert(K::delais, QString::number(BoutiqueDefaults::delais));
        return v;
    }
    const Boutique& b = *edited_;
    v.insert(K::nom, b.nom);
    const QString type = b.typeActivite.value_or(QString()).trimmed();
    // businessTypes() adds no blank entry, so a blank type gets no key rather than a value outside
    // the list.
    if (!type.isEmpty()) v.insert(K::typeActivite, type);
    v.insert(K::telephone, b.telephone.value_or(QString()));
    v.insert(K::email, b.email.value_or(QString()));
    v.insert(K::codeMarchand, b.codeMarchand.value_or(QString()));
    v.insert(K::adresse, b.adresse.value_or(QString()));
    v.insert(K::latitude, decimalText(b.latitude));
    v.insert(K::longitude, decimalText(b.longitude));
    v.insert(K::delais, QString::number(b.delais));
    v.insert(K::caisse, b.caisse);
    return v;
}

QStringList BoutiqueWizardState::businessTypes() const {
    return BoutiqueWizardValues::businessTypes(edited_ ? edited_->typeActivite : std::nullopt);
}

void BoutiqueWizardState::setTypesOffre(const QStringList& types) {
    if (types.isEmpty() || types == types_) return;
    types_ = types;
    emit changed();
}

void BoutiqueWizardState::pickLogo(const std::optional<QByteArray>& bytes) {
    if (!bytes) return;
    logo_ = bytes;
    emit changed();
}

QString BoutiqueWizardState::fieldError(const QString& name, const QVariant& raw) {
    const QString text = raw.toString().trimmed();
    if (requiredFields().contains(name) && text.isEmpty()) return QStringLiteral("field_required");
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Digits only, after trimming: "30" passes while "-5" and "1.5" fail.
    // BoutiqueWizardValues::build relies on this when it converts the text to a whole number.
    if (name == K::delais && !digits.match(text).hasMatch()) return QStringLiteral("field_required");
    return {};
}

QString BoutiqueWizardState::fieldLabelKey(const QString& name) {
    static const QHash<QString, QString> labels = {
        {K::nom, QStringLiteral("name")},       {K::typeActivite, QStringLiteral("business_type")},
        {K::telephone, QStringLiteral("phone")}, {K::email, QStringLiteral("email")},
        {K::codeMarchand, QStringLiteral("merchant_code")}, {K::adresse, QStringLiteral("address")},
        {K::latitude, QStringLiteral("boutique_latitude")}, {K::longitude, QStringLiteral("boutique_longitude")},
        {K::delais, QStringLiteral("order_edit_deadline")}, {K::caisse, QStringLiteral("enable_cash_register")},
    };
    return labels.value(name, name);
}

std::optional<QString> BoutiqueWizardState::next(const QVariantMap& values) {
    for (const QString& name : {K::nom, K::typeActivite, K::telephone})
        if (!fieldError(name, values.value(name)).isEmpty()) return name;
    step_ = 1;
    emit changed();
    return std::nullopt;
}

void BoutiqueWizardState::previous() {
    if (step_ == 0) return;
    step_ = 0;
    emit changed();
}

QCoro::Task<BoutiqueWizardState::Outcome> BoutiqueWizardState::submit(QVariantMap values) {
    // A call during a running save gets a plain failure, with no message or field to show.
    if (busy_) co_return Outcome{};
    if (types_.isEmpty()) co_return Outcome{false, offreRequired, std::nullopt};
    // Both steps are checked again because the values may have changed since next() ran; the first
    // failure is returned by name and nothing is written.
    for (int s = 0; s < 2; ++s)
        for (const QString& name : stepFields(s))
            if (!fieldError(name, values.value(name)).isEmpty()) co_return Outcome{false, QString(), name};
    busy_ = true;
    emit changed();
    // This is the answer when build() gives no values, as for a logo that is no picture, since
    // neither branch below runs then.
    Outcome out{false, updateFailed, std::nullopt};
    try {
        const BoutiqueWizardValues::Built built = BoutiqueWizardValues::build(values, types_, logo_, edited_);
        if (built.values && edited_) {
            // Over the storefront settings stored now, read for the type the shop had before this edit.
            docdb::Map fields = *built.values;
            QCoro::Task<docdb::Map> merging = SiteWebPersist::mergeBoutiquePatch(
                admin_.sessionServices().db, admin_.sessionServices().guard, edited_->id, edited_->typeActivite, edited_->siteWeb.toJson(), fields.value(K::siteWeb).toMap());
            try {
                fields.insert(K::siteWeb, co_await merging);
            } catch (const records::RecordError& e) {
                // Another tool's storefront value this form cannot read: the shop is still saved,
                // its storefront settings left as stored for the storefront's own pages.
                qWarning() << "shop" << edited_->id << ": storefront settings not rewritten, unreadable at" << e.field();
                // Without the key, update() receives no storefront part at all rather than the
                // unmerged patch.
                fields.remove(K::siteWeb);
            }
            // Stands after the handler because co_await is not allowed inside a catch block; the
            // merged and the unmerged case both arrive here.
            QCoro::Task<BoutiqueAdminService::Outcome> saving = admin_.update(*edited_, fields);
            const BoutiqueAdminService::Outcome saved = co_await saving;
            out = Outcome{saved.ok, saved.ok ? QString() : saved.errorKey, std::nullopt};
        } else if (built.values) {
            QCoro::Task<BoutiqueAdminService::Outcome> creating = admin_.create(*built.values);
            const BoutiqueAdminService::Outcome created = co_await creating;
            out = Outcome{created.ok, created.ok ? QString() : created.errorKey, std::nullopt};
            // After a failed creation the pick stays for another try.
            if (created.ok) logo_.reset();
        }
    } catch (const std::exception&) {
        // The values stay in the form; the message says the shop was not saved.
        out = Outcome{false, updateFailed, std::nullopt};
    }
    // Reached after a save, a failure and a caught exception alike, so a further submit() is
    // accepted.
    busy_ = false;
    emit changed();
    co_return out;
}
