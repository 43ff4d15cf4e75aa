#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The one form of a storefront settings page: every section's fields by name, each with the
// value it started with and its value now (a switch a bool, a text field its text). The views
// bind to it; the page's save reads it whole, whichever section is on screen.
class SiteWebSettingsForm : public QObject {
    Q_OBJECT
public:
    explicit SiteWebSettingsForm(QObject* parent = nullptr) : QObject(parent) {}

    // A field's start; a field added again keeps its value (a rebuilt view).
    void add(const QString& name, const QVariant& initial);
    bool has(const QString& name) const { return values_.contains(name); }
    QVariant value(const QString& name) const { return values_.value(name); }
    QVariant initial(const QString& name) const { return initials_.value(name); }
    QString text(const QString& name) const { return values_.value(name).toString(); }
    // A field not added is ignored.
    void set(const QString& name, const QVariant& value);
    // A copy of every value, as the save reads them.
    QVariantMap values() const { return values_; }
    QVariantMap initials() const { return initials_; }
    void clear();

    // The validator's message key under a field, the empty text when valid.
    QString error(const QString& name) const { return errors_.value(name).toString(); }
    void setError(const QString& name, const QString& key);

    // The reading rules of the save. None when absent; the text trimmed, none when empty.
    static std::optional<QString> emptyToNull(const QVariant& value);
    // The fallback without an entry; otherwise true only for the boolean true.
    static bool pickBool(const QVariantMap& values, const QString& name, bool fallback);
    // The fallback without an entry; the trimmed text when there is one; none when the fallback
    // is blank; the fallback when the field started empty; none when the user emptied a field
    // that started with a text.
    static std::optional<QString> pickString(const QVariantMap& values, const QVariantMap& initials, const QString& name,
                                             const std::optional<QString>& fallback);
    // None when removed; the current address when set, else the stored one.
    static std::optional<QString> resolveImageUrl(const QString& current, const std::optional<QString>& stored, bool removed);
    // "public_website_slug_invalid" for a text off the slug pattern, requiredKey when empty.
    static QString slugError(const QString& text, const QString& requiredKey);

signals:
    void changed(const QString& name, const QVariant& value);
    void errorChanged(const QString& name, const QString& key);
    void reset();

private:
    QVariantMap values_;
    QVariantMap initials_;
    QVariantMap errors_;
};
