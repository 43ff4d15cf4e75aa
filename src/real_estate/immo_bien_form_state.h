#pragma once

#include "docdb/value.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The property form without its widgets: a stand-alone property, or a unit when its building is
// given. The texts as typed (money as the money field shows it), the two whole-number checks, the
// map a save writes, and the photos, written as soon as they change.
class ImmoBienFormState : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { invalid, failed, added, modified } kind = Kind::invalid;
        QString message;  // empty for invalid: the fields say why
        QString title;
        bool saved() const { return kind == Kind::added || kind == Kind::modified; }
    };

    ImmoBienFormState(ImmoSources sources, Boutique shop, std::optional<BienImmobilier> bien,
                      std::optional<BienImmobilier> immeuble, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const std::optional<BienImmobilier>& bien() const { return bien_; }
    const std::optional<BienImmobilier>& immeuble() const { return immeuble_; }
    bool estAppartement() const { return immeuble_.has_value(); }
    bool isEdit() const { return bien_.has_value(); }
    QString title() const { return titleFor(estAppartement(), isEdit()); }
    QString subtitle() const { return subtitleFor(estAppartement()); }
    static QString titleFor(bool appartement, bool edit);
    static QString subtitleFor(bool appartement);
    // Photos are added once the property exists.
    bool showsPhotos() const { return bien_ && !bien_->id.isEmpty(); }

    // The drop-downs' entries, in the order shown.
    static QStringList typeChoices();
    QStringList statutChoices() const;
    static QStringList affectationChoices();

    // The fields by their stored key. A money field's text is what the field shows.
    QString text(const QString& key) const { return texts_.value(key); }
    void setText(const QString& key, const QString& value);
    // A money field's stored amount in digits, the money field's initial value; empty at 0.
    QString initialAmount(const QString& key) const;

    // The form kit's integer message for a text that is neither blank nor a whole number.
    static QString optionalIntegerError(const QString& text);
    // The whole-number fields' checks; false when one fails, its message then in errorOf.
    bool validate();
    QString errorOf(const QString& key) const { return errors_.value(key); }

    // What a save writes to the property's document (before the record adds its own keys).
    // Throws dorvik::Error for a money text that is not an amount.
    docdb::Map buildMap() const;
    // Validates, then creates or updates and rewrites the property's copies in the leases and
    // transactions. A failure keeps the typed values.
    QCoro::Task<Outcome> save();
    bool saving() const { return saving_; }

    const QStringList& images() const { return images_; }
    // The photos section's new list, written to the edited property at once; the error's text
    // when the write is refused, else empty.
    QString setImages(QStringList urls);

signals:
    void errorsChanged();
    void savingChanged(bool saving);

private:
    ImmoSources sources_;
    Boutique shop_;
    std::optional<BienImmobilier> bien_;
    std::optional<BienImmobilier> immeuble_;
    QHash<QString, QString> texts_;
    QHash<QString, QString> errors_;
    QStringList images_;
    bool saving_ = false;
};
