#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "meta/facebook_carousel_slide.h"
#include "session/boutique.h"
#include "social/social_commerce_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class FacebookCarouselService;
class SocialCommerceSettingsService;
class SocialShareService;

// The carousel composer's state: the products with a web picture, the selection of 2 to 10 of
// them (kept in the list's order), the three steps, the message, and the post, whose page and
// right follow the shop's settings live. Tells its toasts; the sheet only binds.
class FacebookCarouselComposerState : public QObject {
    Q_OBJECT
public:
    struct Services {
        FacebookCarouselService& carousel;
        SocialCommerceSettingsService& settings;
        // The share sheet of the caption; none: the caption cannot be shared.
        SocialShareService* share = nullptr;
        // The window's blocking wait while a post runs; it outlives the state.
        std::function<void(bool shown)> wait;
    };
    struct Args {
        Boutique shop;
        // None: the shop's published products are read.
        std::optional<std::vector<Produit>> products;
        // Product ids in their order: the wizard's picks, or the one product of the share panel.
        QStringList initialSelection;
        std::function<void()> onPublished;
    };
    static constexpr int kSteps = 3;

    FacebookCarouselComposerState(Services services, Args args, QObject* parent = nullptr);
    ~FacebookCarouselComposerState() override;

    // Reads the products when none were given (a failed read leaves none), then makes the
    // selection and the message once and follows the shop's settings.
    QCoro::Task<void> start();
    bool loading() const { return loading_; }
    bool initialised() const { return initialised_; }

    const Boutique& shop() const { return args_.shop; }
    const std::vector<Produit>& products() const { return products_; }
    // Those with a trimmed "http" picture that is not the placeholder, in list order.
    std::vector<Produit> eligibleProducts() const;
    // In the order of the product list.
    QStringList selectedIds() const;
    bool isSelected(const QString& id) const { return selected_.contains(id); }
    int selectedCount() const { return int(selected_.size()); }
    bool canAutoSelect() const { return !eligibleProducts().empty(); }
    // The first 10 eligible products.
    void autoSelect();
    // A tap on a product; an eleventh is refused with a toast.
    void toggle(const QString& id);
    // The price a tile shows, whatever the shop's price display.
    QString tilePrice(const Produit& product) const;
    QString counterText() const;
    QString stepText() const;

    int step() const { return step_; }
    bool canContinue() const;
    bool canGoBack() const { return step_ > 0 && !publishing_; }
    void next();
    void back();

    const QString& message() const { return message_; }
    void setMessage(const QString& message) { message_ = message; }
    // The trimmed message, or the field's example when it is blank.
    QString summaryMessage() const;

    const SocialCommerceSettings& settings() const { return settings_; }
    std::optional<QString> pageId() const { return settings_.facebookPageId; }
    bool canPublishViaOAuth() const;
    // "" when a post can go, else the warning the publish step shows.
    QString warningKey() const;
    bool canPublish() const;
    bool publishing() const { return publishing_; }

    std::vector<FacebookCarouselSlide> selectedSlides() const;
    // The slides to preview, or none after the count's refusal toast.
    std::optional<std::vector<FacebookCarouselSlide>> preview();
    QCoro::Task<void> shareCaption();
    // Posts the selection. A success after close() is still recorded and called back, only not
    // told; a failure after close() is dropped.
    QCoro::Task<void> publish();
    // The sheet is gone: nothing more is told.
    void close();
    bool closed() const { return closed_; }

signals:
    void changed();
    void failed(const QString& message, const QString& title);
    void succeeded(const QString& message, const QString& title);
    // The post went out: the sheet closes.
    void finished();

private:
    void ensureInit();
    void follow();
    bool countRefused(int count);
    static QCoro::Task<void> runPublish(QPointer<FacebookCarouselComposerState> self, FacebookCarouselService& carousel,
                                        std::function<void(bool)> wait, std::function<void()> onPublished, Boutique shop,
                                        QString message, QString pageId, std::vector<FacebookCarouselSlide> slides);

    Services services_;
    Args args_;
    std::vector<Produit> products_;
    QStringList selected_;
    QString message_;
    SocialCommerceSettings settings_;
    docdb::ListenerRegistration watch_;
    int step_ = 0;
    bool loading_ = false;
    bool publishing_ = false;
    bool initialised_ = false;
    bool closed_ = false;
};
