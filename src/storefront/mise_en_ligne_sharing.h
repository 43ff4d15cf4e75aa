#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

struct Boutique;
class SocialPresenceService;
class SocialShareService;

// The go-live wizard's sharing step. Each channel is ticked by its own completed share; the
// shop counts as shared once any device share marked it. Without the sharing services nothing
// is shared and the QR code shows the address the wizard previews.
class MiseEnLigneSharing : public QObject {
    Q_OBJECT
public:
    // shop: the wizard's, which follows its saves; previewUrl: the address without presence.
    MiseEnLigneSharing(SocialPresenceService* presence, SocialShareService* share, const Boutique& shop,
                       std::function<QString()> previewUrl, QObject* parent = nullptr);

    bool shopShared() const;
    bool sharedWhatsapp() const { return sharedWhatsapp_; }
    bool sharedSms() const { return sharedSms_; }
    bool sharedInstagram() const { return sharedInstagram_; }
    bool shownQr() const { return shownQr_; }
    bool postedCarousel() const { return postedCarousel_; }
    bool anyShared() const;
    QString finishKey() const;

    QCoro::Task<void> shareWhatsapp();
    QCoro::Task<void> shareSms();
    QCoro::Task<void> copyInstagramCaption();
    // The address the QR code shows (empty: no dialog); opening it marks nothing.
    QString showQr() const;
    // The code copied or saved from the dialog: the QR share done.
    void qrShared();
    void markCarouselUsed();

signals:
    void changed();
    // An opener's error, already translated.
    void failed(const QString& text);

private:
    QCoro::Task<void> runShare(QCoro::Task<void> sharing, bool MiseEnLigneSharing::*flag);

    SocialPresenceService* presence_;
    SocialShareService* share_;
    const Boutique& shop_;
    std::function<QString()> previewUrl_;
    bool sharedWhatsapp_ = false;
    bool sharedSms_ = false;
    bool sharedInstagram_ = false;
    bool shownQr_ = false;
    bool postedCarousel_ = false;
};
