#pragma once

#include "order_management/commande_detail_view.h"
#include "order_management/commande_lignes_view.h"
#include "orders/commande.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <vector>

class CommandePageState;

// The order's detail sheet without its widgets. It follows the screen's selected order (a
// fresher copy handed to the screen redraws it), keeps the pager's step, which starts again at
// the first whenever the order's id, credit, paid amount or number of payments changes, and
// runs the paid-quantity control. It writes nothing else: the trash and the edit are the
// screen's actions.
class CommandeDetailSheetState : public QObject {
    Q_OBJECT
public:
    // What the paid-quantity control asks the user.
    class Questions {
    public:
        virtual ~Questions() = default;
        virtual QCoro::Task<bool> confirmLinePaid(QString product, QString amount) = 0;
        // The units paid in full, none when cancelled.
        virtual QCoro::Task<std::optional<qint64>> askQuantity(std::optional<qint64> current, qint64 quantity,
                                                                QString product) = 0;
    };

    // Registers itself as the screen's redraw of the open sheet until it is closed or gone.
    CommandeDetailSheetState(CommandePageState& page, Commande given, QObject* parent = nullptr);
    ~CommandeDetailSheetState() override;
    void close();

    static const QStringList& stepKeys();  // "actions", "articles", "payment", "details"
    int step() const { return step_; }
    int stepCount() const { return int(stepKeys().size()); }
    // Does nothing outside the steps.
    void goToStep(int index);
    QString pagerKey() const { return pagerKey_; }

    // The order shown: the screen's selected order once it is this one.
    Commande order() const;
    CommandePageState& page() const { return page_; }
    QString devise() const;
    bool followsDelivery() const;
    bool canSeeProfit() const;
    CommandeDetailView::Footer footer() const;
    bool showsPaidControl() const;
    std::vector<CommandeLignesView::Entry> entries() const;
    std::vector<CommandeLignesView::TotalRow> totals() const;

    // A tap on a line's control: nothing when it is locked or not shown; else the confirmation,
    // the quantity for a line of more than one, then the write. A refusal's text is announced.
    QCoro::Task<void> tapPaidControl(int index, Questions& questions);

signals:
    void changed();
    // The pager starts again at its first step.
    void pagerReset();
    void stepChanged(int step);
    void failed(const QString& message);

private:
    void redraw();
    CommandePageState& page_;
    QPointer<CommandePageState> pageAlive_;  // a sheet may outlive its screen for a moment
    Commande given_;
    QString pagerKey_;
    int step_ = 0;
    bool closed_ = false;
    bool writing_ = false;
};
