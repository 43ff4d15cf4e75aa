#pragma once

#include "cash/cash_device.h"
#include "orders/commande.h"
#include "session/boutique.h"

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class QueryListModel;

// A shop's order trash (or its pro-forma trash) without widgets: the list by day range and
// order number, the detail's lines and totals, and restore, delete for good and empty, each
// needing the right to cancel orders.
class CommandeCorbeilleState : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 10;
    using Range = std::pair<QDateTime, QDateTime>;

    CommandeCorbeilleState(CashDevice device, Boutique shop, bool proFormat, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    bool proFormat() const { return proFormat_; }
    QString title() const;
    // The title, and the range's days when one is set.
    QString heading() const;
    static QString formatDateRange(const Range& range);

    const std::optional<Range>& range() const { return range_; }
    void showAll();
    void setRange(std::optional<std::pair<QDate, QDate>> days);
    // Moves a set range by whole days; without one nothing moves.
    void updateDateRange(int days);
    const QString& search() const { return search_; }
    void setSearch(const QString& text);

    QueryListModel* orders() const { return list_; }
    Commande order(int row) const;

    QString moneyText(qint64 amount) const;
    // The client's name, else what stands for it on a row ("client") or a card ("anonymous").
    static QString clientText(const Commande& order, bool card);
    static QString cashierText(const Commande& order, const QString& missing);

    struct Line {
        QString name;      // "—" when missing
        QString category;
        QString image;
        QString quantity;  // as stored, "—" when missing
        qint64 unitPrice = 0;
        qint64 amount = 0;  // quantity × unit price; 0 when either is missing
    };
    static std::vector<Line> lines(const Commande& order);
    struct TotalRow {
        QString key;
        qint64 amount = 0;
        bool bold = false;
        enum class Tone { Plain, Green, Red } tone = Tone::Plain;
        bool negative = false;  // drawn with a leading "-"
    };
    // subtotal, tax, reduction, total, amount paid, remaining: the optional ones only above 0.
    static std::vector<TotalRow> totals(const Commande& order);

    bool canAct() const;
    struct Outcome {
        bool ok = false;
        QString message;
    };
    QCoro::Task<Outcome> restore(Commande order);
    QCoro::Task<Outcome> deletePermanently(Commande order);
    // Every trashed document of the shop and kind, whatever the list shows.
    QCoro::Task<Outcome> emptyTrash();

signals:
    void queryChanged();

private:
    void rebuild();
    std::optional<Outcome> refused() const;
    CashDevice device_;
    Boutique shop_;
    bool proFormat_;
    std::optional<Range> range_;
    QString search_;
    QueryListModel* list_ = nullptr;
};
