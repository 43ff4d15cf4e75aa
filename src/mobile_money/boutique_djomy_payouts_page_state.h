#pragma once

#include "mobile_money/boutique_djomy_screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The shop's payouts screen without widgets: the overview with the amount left to pay out
// (the back end's figure when it is lower than what the device counts), the payouts with
// their filter, and whether the payout sheet may open.
class BoutiqueDjomyPayoutsPageState : public BoutiqueDjomyScreenState {
    Q_OBJECT
public:
    static constexpr int kTitleWidth = 720;  // from it the title carries the shop's name
    static constexpr int kTableWidth = 800;

    BoutiqueDjomyPayoutsPageState(BoutiqueDjomyService service, Boutique shop, QObject* parent = nullptr);

    QCoro::Task<void> load();
    // The floating button: only with an overview and no load running.
    bool canOpenSheet() const { return overview_.has_value() && !loading(); }

    std::vector<BoutiqueDjomyPayout> shownPayouts() const;
    QString title(int width) const;

private:
    void fillRows() override;
};

// One opening of the payout sheet: the limit, the typed amount and phone, the checks and the
// request. The limit only guides the user: the back end recomputes it and decides.
class BoutiqueDjomyPayoutSheetState : public QObject {
    Q_OBJECT
public:
    BoutiqueDjomyPayoutSheetState(BoutiqueDjomyService service, Boutique shop, BoutiqueDjomyOverview overview, QString currency,
                                  QObject* parent = nullptr);

    const QString& currency() const { return currency_; }
    const QString& shopName() const { return shop_.nom; }
    int decimals() const;
    // The most that may be paid out: the overview's figure, or the one counted on its lists
    // when that is lower or the overview says nothing is left.
    qint64 limit() const;
    static qint64 limitOf(const BoutiqueDjomyOverview& overview);
    // The typed text in the stored unit; 0 when it does not read.
    qint64 typedAmount() const;
    bool amountExceedsLimit() const;

    const QString& amountText() const { return amount_; }
    // The amount field's formatter: digits enter from the right, French grouping.
    void editAmount(const QString& typed);
    QString phone;

    // The notice shown when payouts are refused: "boutique_djomy_block_" and the reason when
    // translated, else the reason; none when allowed or without a reason.
    std::optional<QString> blockedNotice() const;
    bool fieldsEnabled() const { return !blockedNotice() && !submitting_; }
    bool confirmEnabled() const { return fieldsEnabled() && !amountExceedsLimit(); }
    bool submitting() const { return submitting_; }
    // The error line: the amount check while it fails, else the last error.
    QString errorLine() const;

    // Checks and sends; the message to show once sent (the sheet then closes), none when the
    // sheet stays open with its error line.
    QCoro::Task<std::optional<QString>> submit();

signals:
    void changed();

private:
    BoutiqueDjomyService service_;
    Boutique shop_;
    BoutiqueDjomyOverview overview_;
    QString currency_;
    QString amount_;
    std::optional<QString> error_;
    bool submitting_ = false;
};
