/*
 * Holds a property form's typed texts under their stored keys and turns them into the map that a
 * save writes. Two optionals steer it: a given building makes the form a unit's, and a given
 * property makes it an edit. The constructor fills the texts, setText changes them, validate
 * checks the whole number, and buildMap converts everything to stored values. save runs validate
 * and buildMap in that order, then either creates the property or updates it and rewrites its
 * copies. Photos have their own path, since setImages writes them at once for an existing
 * property.
 */
#include "real_estate/immo_bien_form_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immobilier_snapshot_sync_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImmoBienForm, "dorvik.real_estate.bien_form")

namespace {
namespace IbfK = BienImmobilierKeys;


// The constructor fills these keys as money texts and buildMap parses the same ones back, so a new
// money field has to be listed here and given its amount in initialAmount.
const QStringList& ibfMoneyKeys() {
    static const QStringList keys{IbfK::loyerBase, IbfK::chargesBase};
    return keys;
}

// Texts a property may leave out: an empty field stores none.
docdb::Value ibfTextOrNull(const QString& text) { return text.isEmpty() ? docdb::Value() : docdb::Value(text); }

// Ignores outer spaces and accepts a sign: " 12 " gives 12 and "-1" gives -1. A blank text, "3.5"
// or a number too large for 64 bits gives nullopt, so callers that allow blanks must test for them
// first.
std::optional<qint64> ibfWhole(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString ibfErrorText(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) {
        // The translated text wins, except when the key is the generic unknown one and a detail
        // exists, because the detail then says more.
        if (d->translationKey() != dorvik::kUnknownErrorKey || d->detail().isEmpty()) return AppTranslations::tr(d->translationKey());
        return d->detail();
    }
    return QString::fromUtf8(e.what());
}
}  // namespace

ImmoBienFormState::ImmoBienFormState(ImmoSources sources, Boutique shop, std::optional<BienImmobilier> bien,
                                     std::optional<BienImmobilier> immeuble, QObject* parent)
    : QObject(parent), sources_(sources), shop_(std::move(shop)), bien_(std::move(bien)), immeuble_(std::move(immeuble)) {
    // A unit gets only its number and floor as texts of its own. Its name, address and town are
    // worked out from the building in buildMap, so they are not filled here.
    const bool unit = estAppartement();
    if (bien_) {
        const BienImmobilier& b = *bien_;
        images_ = b.images;
        texts_.insert(IbfK::statut, b.statutLabel());
        texts_.insert(IbfK::affectation, b.affectationLabel());
        if (unit) {
            texts_.insert(IbfK::numeroUnite, b.numeroUnite.value_or(QString()));
            // The floor is optional, so a ground floor stored as 0 shows "0" while an unset one
            // leaves the field blank.
            if (b.etage) texts_.insert(IbfK::etage, QString::number(*b.etage));
        } else {
            texts_.insert(IbfK::nom, b.nom);
            texts_.insert(IbfK::description, b.description.value_or(QString()));
            texts_.insert(IbfK::type, b.typeLabel());
            texts_.insert(IbfK::adresse, b.adresse);
            texts_.insert(IbfK::ville, b.ville.value_or(QString()));
            texts_.insert(IbfK::quartier, b.quartier.value_or(QString()));
            // A count of 0 is shown as a blank field, and buildMap turns the blank back into 0.
            if (b.nombrePieces > 0) texts_.insert(IbfK::nombrePieces, QString::number(b.nombrePieces));
            texts_.insert(IbfK::numeroEau, b.numeroEau.value_or(QString()));
            texts_.insert(IbfK::numeroElectricite, b.numeroElectricite.value_or(QString()));
        }
    } else {
        const TypeBien type = unit ? TypeBien::appartement : TypeBien::localCommercial;
        texts_.insert(IbfK::statut, BienLabels::statut(StatutBien::vacant));
        // The default use is derived from the type through a map holding just that key, the same
        // call buildMap falls back on for a new property.
        texts_.insert(IbfK::affectation, BienImmobilier::affectationLabelFromMap(docdb::Map{{IbfK::type, BienLabels::type(type)}}));
        if (!unit) texts_.insert(IbfK::type, BienLabels::type(type));
    }
    // What the money fields show, so an untouched field saves the amount it was given.
    const bool cents = MoneyField::decimalsOf(shop_.devise) > 0;
    // Runs after both branches because it applies to new and edited properties alike.
    // initialAmount gives an empty text for a new property.
    for (const QString& key : ibfMoneyKeys())
        texts_.insert(key, MoneyField::initialText(initialAmount(key), shop_.devise, cents));
}

QString ImmoBienFormState::titleFor(bool appartement, bool edit) {
    if (appartement) return edit ? T("immo_apartment_edit") : T("immo_apartment_new");
    return edit ? T("immo_property_edit") : T("immo_property_new");
}

QString ImmoBienFormState::subtitleFor(bool appartement) {
    return appartement ? T("immo_unit_subtitle") : T("immo_property_subtitle");
}

QStringList ImmoBienFormState::typeChoices() {
    QStringList out;
    // Buildings and apartments are not offered here. An apartment comes from opening the form with
    // a building, and buildMap then sets its type itself.
    for (TypeBien t : {TypeBien::boutique, TypeBien::localCommercial, TypeBien::entrepot, TypeBien::bureau, TypeBien::maison})
        out << BienLabels::type(t);
    return out;
}

QStringList ImmoBienFormState::statutChoices() const {
    // The same four statuses in both cases; only the first two swap places. The order does not set
    // the default, which is vacant for units and stand-alone properties alike.
    const QList<StatutBien> order = estAppartement()
                                        ? QList<StatutBien>{StatutBien::vacant, StatutBien::occupe, StatutBien::enMaintenance, StatutBien::horsService}
                                        : QList<StatutBien>{StatutBien::occupe, StatutBien::vacant, StatutBien::enMaintenance, StatutBien::horsService};
    QStringList out;
    for (StatutBien s : order) out << BienLabels::statut(s);
    return out;
}

QStringList ImmoBienFormState::affectationChoices() {
    QStringList out;
    for (AffectationBien a : {AffectationBien::logement, AffectationBien::bureau, AffectationBien::magasin}) out << BienLabels::affectation(a);
    return out;
}

// Typing in a field drops that field's message only, and the signal is sent only if there was one
// to drop. The new text is not checked until the next validate.
void ImmoBienFormState::setText(const QString& key, const QString& value) {
    texts_.insert(key, value);
    if (errors_.remove(key) > 0) emit errorsChanged();
}

QString ImmoBienFormState::initialAmount(const QString& key) const {
    if (!bien_) return {};
    // A key that is not a money field falls through to 0 and so gives an empty text.
    const qint64 amount = key == IbfK::loyerBase ? bien_->loyerBase : key == IbfK::chargesBase ? bien_->chargesBase : 0;
    return amount > 0 ? QString::number(amount) : QString();
}

QString ImmoBienFormState::optionalIntegerError(const QString& text) {
    if (text.trimmed().isEmpty() || ibfWhole(text)) return {};
    return AppTranslations::tr(QStringLiteral("immo_field_integer"));
}

// A form has one whole-number field to check: the floor for a unit, the room count otherwise. The
// signal is sent even when the check passes, so that messages from an earlier attempt disappear.
bool ImmoBienFormState::validate() {
    errors_.clear();
    const QString key = estAppartement() ? IbfK::etage : IbfK::nombrePieces;
    const QString error = optionalIntegerError(text(key));
    if (!error.isEmpty()) errors_.insert(key, error);
    emit errorsChanged();
    return errors_.isEmpty();
}

// Reads the typed texts without changing the form. Whole numbers that do not parse become 0 here,
// so validate has to run first for the user to be told about them.
docdb::Map ImmoBienFormState::buildMap() const {
    const bool unit = estAppartement();
    docdb::Map map;
    const QString type = unit ? BienLabels::type(TypeBien::appartement)
                              : text(IbfK::type).isEmpty() ? BienLabels::type(TypeBien::localCommercial) : text(IbfK::type);
    map.insert(IbfK::type, type);
    QString affectation = text(IbfK::affectation);
    // An edit falls back on the property's own use and a new property on the one derived from the
    // type just chosen.
    if (affectation.isEmpty())
        affectation = bien_ ? bien_->affectationLabel() : BienImmobilier::affectationLabelFromMap(docdb::Map{{IbfK::type, type}});
    map.insert(IbfK::affectation, affectation);
    map.insert(IbfK::statut, text(IbfK::statut).isEmpty() ? BienLabels::statut(StatutBien::vacant) : text(IbfK::statut));
    // The form has no area field, nor a room count for a unit: an edit keeps what is stored
    // (an import or another device may have set them); a new property starts at 0.
    if (!isEdit()) map.insert(IbfK::superficie, 0.0);
    if (!unit) map.insert(IbfK::nombrePieces, text(IbfK::nombrePieces).trimmed().isEmpty() ? 0 : ibfWhole(text(IbfK::nombrePieces)).value_or(0));
    else if (!isEdit()) map.insert(IbfK::nombrePieces, 0);
    for (const QString& key : ibfMoneyKeys()) {
        const QString typed = text(key);
        qint64 amount = 0;
        // A blank amount means 0 and is not an error; only a text that was typed and cannot be
        // parsed in the shop's currency throws.
        if (!typed.trimmed().isEmpty()) {
            const std::optional<qint64> parsed = MoneyField::parse(typed, shop_.devise);
            if (!parsed)
                throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument),
                                    AppTranslations::trParams(QStringLiteral("immo_amount_invalid"), {{QStringLiteral("value"), typed.trimmed()}}));
            amount = *parsed;
        }
        map.insert(key, amount);
    }
    map.insert(IbfK::boutique, shop_.toEmbeddedJson());
    docdb::Array images;
    for (const QString& url : images_) images.emplace_back(url);
    map.insert(IbfK::images, images);
    if (unit) {
        // The dereference relies on estAppartement being true exactly when the building is
        // present.
        const BienImmobilier& building = *immeuble_;
        const QString numero = text(IbfK::numeroUnite).trimmed();
        // The number "A3" gives the name "Appt A3"; without a number the name is "Appartement".
        map.insert(IbfK::nom, numero.isEmpty() ? QStringLiteral("Appartement") : QStringLiteral("Appt ") + numero);
        map.insert(IbfK::adresse, building.adresse);
        map.insert(IbfK::ville, building.ville ? docdb::Value(*building.ville) : docdb::Value());
        map.insert(IbfK::quartier, building.quartier ? docdb::Value(*building.quartier) : docdb::Value());
        // The unit keeps the building's id and name, next to the address, town and district copied
        // above.
        map.insert(IbfK::immeuble, docdb::Map{{IbfK::id, building.id}, {IbfK::nom, building.nom}});
        map.insert(IbfK::numeroUnite, numero);
        map.insert(IbfK::etage, text(IbfK::etage).trimmed().isEmpty() ? 0 : ibfWhole(text(IbfK::etage)).value_or(0));
    } else {
        const QString nom = text(IbfK::nom);
        map.insert(IbfK::nom, nom.trimmed().isEmpty() ? QStringLiteral("Bien") : nom);
        for (const QString& key : {IbfK::description, IbfK::ville, IbfK::quartier, IbfK::numeroEau, IbfK::numeroElectricite})
            map.insert(key, ibfTextOrNull(text(key)));
        map.insert(IbfK::adresse, text(IbfK::adresse));
    }
    return map;
}

QCoro::Task<ImmoBienFormState::Outcome> ImmoBienFormState::save() {
    // The flag is set before the first co_await, so a second call during a save ends here with the
    // default invalid outcome and writes nothing.
    if (saving_) co_return Outcome{};
    if (!validate()) co_return Outcome{};
    saving_ = true;
    emit savingChanged(true);
    // Starts as a failure, so the catch below only has to add the message.
    Outcome outcome{Outcome::Kind::failed, QString(), T("error")};
    try {
        // Built inside the try because an unreadable amount throws, and nothing has been written
        // at that point.
        docdb::Map map = buildMap();
        if (!bien_) {
            auto creating = BienImmobilier::create(sources_, shop_, &map);
            co_await creating;
            outcome = Outcome{Outcome::Kind::added, T("immo_saved_success"), T("success")};
        } else {
            bien_->update(sources_, map);
            // The map lacks what the form does not show, such as the area, so it is laid over the
            // property's full JSON. The copies are then rewritten from a complete record. The
            // update comes first, so if it throws no copy is touched.
            docdb::Map full = bien_->toJson();
            for (const auto& [key, value] : map) full.insert(key, value);
            const BienImmobilier updated = BienImmobilier::fromJson(bien_->id, full, sources_.clock.now());
            ImmobilierSnapshotSyncService sync(sources_);
            auto syncing = sync.syncBienSnapshots(updated, shop_);
            co_await syncing;
            outcome = Outcome{Outcome::Kind::modified, T("immo_changes_saved"), T("success")};
        }
    } catch (const std::exception& e) {
        qCWarning(lcImmoBienForm) << "property not saved:" << e.what();
        outcome.message = ibfErrorText(e);
    }
    // Reached after a caught failure too, so that the form can be saved again.
    saving_ = false;
    emit savingChanged(false);
    co_return outcome;
}

// The new list is kept even when it is not written. For a property that does not exist yet, or
// after a refused write, the next save still carries it through buildMap.
QString ImmoBienFormState::setImages(QStringList urls) {
    images_ = std::move(urls);
    if (!showsPhotos()) return {};
    try {
        docdb::Array images;
        for (const QString& url : images_) images.emplace_back(url);
        // Sends the photos key alone, so texts typed but not yet saved stay out of this write.
        bien_->update(sources_, docdb::Map{{IbfK::images, images}});
    } catch (const std::exception& e) {
        qCWarning(lcImmoBienForm) << "photos not written:" << e.what();
        return ibfErrorText(e);
    }
    return {};
}
