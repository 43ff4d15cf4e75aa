#pragma once

#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class FilePicker;
class ShopSettingsService;

// The real-estate opening of the shop's invoice settings: the signatory's title and name, the
// footer note and the stamp, saved by the shop settings' one writer (the stamp bounded as the
// signature is, a PNG of at most 800 pixels a side). A stored stamp is shown and left as it is
// unless another is picked.
class ImmoFactureSettingsState : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool saved = false;
        std::optional<Boutique> shop;  // the shop as saved and announced
        QString message;
        QString title;
    };

    ImmoFactureSettingsState(ShopSettingsService& service, FilePicker& picker, Boutique shop, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    QString titreGerant() const { return titre_; }
    QString nomGerant() const { return nom_; }
    QString piedFacture() const { return pied_; }
    void setTitreGerant(const QString& t) { titre_ = t; }
    void setNomGerant(const QString& t) { nom_ = t; }
    void setPiedFacture(const QString& t) { pied_ = t; }

    // The picture the preview shows: the one picked here, else the stored one.
    std::optional<QByteArray> stamp() const { return picked_ ? picked_ : stored_; }
    bool picked() const { return picked_.has_value(); }
    // The image chooser; a cancelled pick keeps what was shown.
    QCoro::Task<void> pickStamp();
    void setPickedStamp(QByteArray bytes);

    // The required title's message, empty when it is filled.
    QString titreError() const;
    bool saving() const { return saving_; }
    QCoro::Task<Outcome> save();

signals:
    void stampChanged();
    void savingChanged(bool saving);

private:
    void setSaving(bool on);

    ShopSettingsService& service_;
    FilePicker& picker_;
    Boutique shop_;
    QString titre_, nom_, pied_;
    std::optional<QByteArray> stored_, picked_;
    bool saving_ = false;
};
