/*
 * Keeps the values, starting values and error keys of a settings page in step and signals their
 * changes. Its static functions are the rules for reading raw entries as optional texts, booleans
 * and slugs. A name must pass through add() before set() has an effect.
 */
#include "storefront/site_web_settings_form.h"

#include "foundation/app_translations.h"

#include <QRegularExpression>

void SiteWebSettingsForm::add(const QString& name, const QVariant& initial) {
    if (values_.contains(name)) return;
    initials_.insert(name, initial);
    values_.insert(name, initial);
}

void SiteWebSettingsForm::set(const QString& name, const QVariant& value) {
    // An equal value emits nothing, so a view writing back what it was just shown does not start a
    // loop.
    if (!values_.contains(name) || values_.value(name) == value) return;
    values_.insert(name, value);
    // The new value is stored before the error is cleared, so a listener to errorChanged already
    // reads it.
    if (errors_.contains(name)) setError(name, QString());
    emit changed(name, value);
}

void SiteWebSettingsForm::clear() {
    values_.clear();
    initials_.clear();
    errors_.clear();
    emit reset();
}

void SiteWebSettingsForm::setError(const QString& name, const QString& key) {
    if (key.isEmpty()) {
        if (!errors_.remove(name)) return;
    } else {
        if (errors_.value(name).toString() == key) return;
        errors_.insert(name, key);
    }
    emit errorChanged(name, key);
}

std::optional<QString> SiteWebSettingsForm::emptyToNull(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool SiteWebSettingsForm::pickBool(const QVariantMap& values, const QString& name, bool fallback) {
    if (!values.contains(name)) return fallback;
    const QVariant v = values.value(name);
    // The text "true" or the number 1 gives false, not a conversion.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

std::optional<QString> SiteWebSettingsForm::pickString(const QVariantMap& values, const QVariantMap& initials, const QString& name,
                                                       const std::optional<QString>& fallback) {
    if (!values.contains(name)) return fallback;
    if (const auto typed = emptyToNull(values.value(name))) return typed;
    if (!fallback || fallback->trimmed().isEmpty()) return std::nullopt;
    // With the fallback "Shop" and an empty entry, an empty start gives "Shop", while a start of
    // "Shop" gives none.
    if (!emptyToNull(initials.value(name))) return fallback;
    return std::nullopt;
}

std::optional<QString> SiteWebSettingsForm::resolveImageUrl(const QString& current, const std::optional<QString>& stored, bool removed) {
    if (removed) return std::nullopt;
    if (const auto c = emptyToNull(current)) return c;
    return stored;
}

QString SiteWebSettingsForm::slugError(const QString& text, const QString& requiredKey) {
    // "ma-boutique-2" passes; "ma--boutique", "-ma", "Ma" and " ma" do not, as the text is neither
    // trimmed nor lowered here.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(?:-[a-z0-9]+)*$"));
    if (text.isEmpty()) return requiredKey;
    if (!pattern.match(text).hasMatch()) return trKey("public_website_slug_invalid");
    return {};
}
