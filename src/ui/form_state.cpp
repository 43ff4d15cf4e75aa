/*
 * Keeps raw values and errors by field name and announces changes by signals. The map serves
 * lookups, while the list keeps the order of registration for validation and reset; a new name
 * enters both together. Transformations are applied on reading, so what is stored and validated
 * stays raw.
 */
#include "ui/form_state.h"

void FormState::registerField(const QString& name, FieldSpec spec) {
    auto it = fields_.find(name);
    if (it != fields_.end()) {
        // Only the callbacks are replaced. The first initial value stays too, so reset() goes back
        // to that one.
        it->second.spec.validator = std::move(spec.validator);
        it->second.spec.transform = std::move(spec.transform);
        it->second.spec.onReset = std::move(spec.onReset);
        return;
    }
    Field f;
    // Copied before spec is moved away on the next line.
    f.raw = spec.initial;
    f.spec = std::move(spec);
    fields_.emplace(name, std::move(f));
    order_ << name;
}

QStringList FormState::names() const { return order_; }

QVariant FormState::raw(const QString& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? QVariant() : it->second.raw;
}

void FormState::setRaw(const QString& name, const QVariant& value) {
    auto it = fields_.find(name);
    if (it == fields_.end()) return;
    // QVariant compares numbers across types, so int 1 equals double 1.0; the type check lets such
    // a change through. A value that is truly the same emits nothing, which ends the echo between
    // a widget and the form.
    if (it->second.raw == value && it->second.raw.typeId() == value.typeId()) return;
    it->second.raw = value;
    // The error goes first, so listeners to rawChanged already find the field without it.
    if (!it->second.error.isEmpty()) {
        it->second.error.clear();
        emit errorChanged(name, QString());
    }
    emit rawChanged(name, value);
}

QVariant FormState::valueOf(const QString& name) const {
    const auto it = fields_.find(name);
    if (it == fields_.end()) return QVariant();
    const Field& f = it->second;
    if (f.spec.transform) {
        if (auto v = f.spec.transform(f.raw)) return *v;
    }
    return f.raw;
}

QVariantMap FormState::value() const {
    QVariantMap out;
    for (const QString& n : order_) out.insert(n, valueOf(n));
    return out;
}

QString FormState::validateField(const QString& name) {
    auto it = fields_.find(name);
    if (it == fields_.end()) return QString();
    Field& f = it->second;
    const QString err = f.spec.validator ? f.spec.validator(f.raw) : QString();
    if (err != f.error) {
        f.error = err;
        emit errorChanged(name, err);
    }
    return err;
}

bool FormState::validate() {
    bool ok = true;
    // validateField stands before the && so that it runs even after a failure; the other way round
    // only the first wrong field would show its error.
    for (const QString& n : order_) ok = validateField(n).isEmpty() && ok;
    return ok;
}

QString FormState::error(const QString& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? QString() : it->second.error;
}

void FormState::reset() {
    for (const QString& n : order_) {
        Field& f = fields_.at(n);
        f.raw = f.spec.initial;
        f.error.clear();
        // Both signals go out even if nothing changed. onReset runs after them, and wasReset once
        // the last field is back.
        emit rawChanged(n, f.raw);
        emit errorChanged(n, QString());
        if (f.spec.onReset) f.spec.onReset();
    }
    emit wasReset();
}
