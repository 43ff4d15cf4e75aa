#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>

// A screen's form: named fields, each with a raw value, an optional validator and an optional
// value transformation. Widgets write raw values into it; screens read value() and validate().
class FormState : public QObject {
    Q_OBJECT
public:
    using Validator = std::function<QString(const QVariant& raw)>;  // empty text: valid
    using Transform = std::function<std::optional<QVariant>(const QVariant& raw)>;

    struct FieldSpec {
        QVariant initial;
        Validator validator;
        Transform transform;
        std::function<void()> onReset;
    };

    explicit FormState(QObject* parent = nullptr) : QObject(parent) {}

    // A field registered again under the same name (a rebuilt screen) keeps the form's value
    // and takes the new validator and transformation.
    void registerField(const QString& name, FieldSpec spec);
    bool has(const QString& name) const { return fields_.count(name) > 0; }
    QStringList names() const;

    QVariant raw(const QString& name) const;
    void setRaw(const QString& name, const QVariant& value);

    // Field name → transformed value (the raw value when there is no transformation or it
    // gives nothing).
    QVariantMap value() const;
    QVariant valueOf(const QString& name) const;

    // Runs every validator; true when all pass. Errors stay until the field changes.
    bool validate();
    QString validateField(const QString& name);
    QString error(const QString& name) const;

    // Back to the initial values; calls each field's onReset.
    void reset();

signals:
    void rawChanged(const QString& name, const QVariant& value);
    void errorChanged(const QString& name, const QString& error);
    void wasReset();

private:
    struct Field {
        FieldSpec spec;
        QVariant raw;
        QString error;
    };
    std::map<QString, Field> fields_;
    QStringList order_;
};
