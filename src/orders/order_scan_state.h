#pragma once

#include "orders/commande.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class OrderListFilterState;

// An order number scanned on the order screen, from the keyboard wedge or the camera: the order
// found by its number becomes the selection and narrows the filters. Two scans look up on their
// own; the last to finish sets the selection and the filters.
class OrderScanState : public QObject {
    Q_OBJECT
public:
    using Lookup = std::function<QCoro::Task<std::optional<Commande>>(QString code)>;

    // Without a lookup, the shop's order by number (Commande::getByCommandNumber).
    explicit OrderScanState(OrderListFilterState& filters, Lookup lookup = {}, QObject* parent = nullptr);
    ~OrderScanState() override;

    // The code as the wedge delivered it: the order's number becomes the term and its day the period.
    void scanFromWedge(const QString& code);
    // The camera's cleaned code (empty: cancelled): the term only; on the mobile layout the
    // order's detail sheet is asked for.
    void scanFromCamera(const QString& code);
    void setMobileLayout(bool mobile) { mobile_ = mobile; }

    // A lookup is running: the wait overlay is up.
    bool waiting() const { return pending_ > 0; }
    const std::optional<Commande>& selected() const { return selected_; }

signals:
    void waitingChanged(bool waiting);
    void selectedChanged(const Commande& order);
    void detailSheetRequested(const Commande& order);
    // Translation keys of the error toast.
    void notFound(const QString& titleKey, const QString& messageKey);

private:
    enum class Source { wedge, camera };
    QCoro::Task<void> lookUp(QString code, Source source);

    OrderListFilterState& filters_;
    Lookup lookup_;
    bool mobile_ = false;
    int pending_ = 0;
    std::optional<Commande> selected_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
