#pragma once

#include "cash/cash_device.h"
#include "orders/boutique_livreur.h"
#include "session/boutique.h"

#include <QObject>
#include <QString>

#include <optional>

class QueryListModel;

// The shop's delivery people as its storefront settings list them, without widgets: nothing is
// read while the shop does not track its deliveries; otherwise a live list by name, its count,
// and the toggle and deletion for whoever runs the storefront. A list that cannot be read shows
// as empty.
class BoutiqueLivreursSectionState : public QObject {
    Q_OBJECT
public:
    // The model's own roles beside the card's: whether the person is active.
    static constexpr int ActifRole = Qt::UserRole + 64 + 1;  // QueryListModel::FirstAreaRole + 1
    enum class View { trackingOff, loading, empty, list };

    BoutiqueLivreursSectionState(CashDevice device, Boutique shop, QObject* parent = nullptr);
    ~BoutiqueLivreursSectionState() override;

    const Boutique& shop() const { return shop_; }
    const CashDevice& device() const { return device_; }
    bool trackingOn() const { return shop_.suivreLivraison; }
    // None while delivery tracking is off.
    QueryListModel* list() const { return list_; }
    View view() const;
    // "public_website_livreurs_count" with the count, else "public_website_livreurs_empty".
    QString countText() const;
    // The add, toggle, edit and delete buttons show only with the storefront's right.
    bool mayManage() const;
    std::optional<BoutiqueLivreur> livreurAt(int row) const;

    // The first character of the trimmed name in capitals, "?" for a blank name.
    static QString avatarLetter(const QString& nom);
    static QString deleteConfirmText(const BoutiqueLivreur& livreur);

    // {"actif": the opposite}, no message; a refusal shows the error toast.
    void toggle(const BoutiqueLivreur& livreur);
    // The success toast once removed, else the error toast with the refusal's text.
    bool remove(const BoutiqueLivreur& livreur);

signals:
    void viewChanged();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    CashDevice device_;
    Boutique shop_;
    QueryListModel* list_ = nullptr;
};
