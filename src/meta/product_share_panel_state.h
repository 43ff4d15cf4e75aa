#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class MetaInstagramService;
class SocialProductCardService;
class SocialShareService;

// The share panel of one published product: its summary, which ways it offers (Facebook and
// Instagram only for a product with a web picture) and each way run to its end. An action that
// raises keeps the panel open and calls nothing back; the error reaches the tap.
class ProductSharePanelState : public QObject {
    Q_OBJECT
public:
    struct Services {
        SocialShareService& share;
        SocialProductCardService& cards;
        MetaInstagramService& instagram;
        // The window's blocking wait while the Instagram post runs.
        std::function<void(bool shown)> wait;
        // Opens the carousel composer with these products (none: it reads them), the first ids
        // and its callback; not waited for.
        std::function<void(std::optional<std::vector<Produit>> products, QStringList ids, std::function<void()> onPublished)> openComposer;
    };
    struct Args {
        Boutique shop;
        Produit product;
        std::optional<std::vector<Produit>> publishedProducts;
        std::function<void()> onShared;
    };
    ProductSharePanelState(Services services, Args args, QObject* parent = nullptr);

    const Produit& product() const { return args_.product; }
    const Boutique& shop() const { return args_.shop; }
    // The public price text, "price on request" when the shop or the product hides prices.
    QString priceText() const;
    QColor accent() const;
    // A trimmed "http" picture that is not the placeholder: the Facebook and Instagram rows.
    bool hasPublicImage() const;
    // The product's link row: only where the shop has a public address.
    bool offersLink() const;

    QCoro::Task<void> copyLink();
    QCoro::Task<void> shareCard();
    QCoro::Task<void> publishToInstagram();
    // Closes the panel first, then opens the composer starting with this product.
    void openFacebookCarousel();
    // The panel is gone: nothing more is told or called back.
    void close() { closed_ = true; }

signals:
    void failed(const QString& message, const QString& title);
    void succeeded(const QString& message, const QString& title);
    void closeRequested();

private:
    QCoro::Task<void> instagramPost();
    // The action, then the callback and the panel closed; an error goes through untouched.
    QCoro::Task<void> run(QCoro::Task<void> action);

    Services services_;
    Args args_;
    bool closed_ = false;
};
