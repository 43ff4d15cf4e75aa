#pragma once

#include "hr/prime.h"
#include "hr/ui/hr_request_page.h"
#include "session/boutique.h"

class BottomSheet;
class Chip;
class PrimesPageState;

// The bonuses page of a shop: the company's bonuses of a year (and a month when chosen) under
// the kind and status chips, as cards or as the desktop table; a holder of gererPrimes creates
// bonuses with the new button and edits one with a tap.
class PrimesPage : public HrRequestPage {
    Q_OBJECT
public:
    PrimesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    PrimesPageState& state() const;
    void openNew() override;
    void tapRow(int row) override;

    // The chips' taps: a set filter is cleared, else its choice sheet opens.
    BottomSheet* tapTypeChip();
    BottomSheet* tapStatusChip();
    BottomSheet* openPeriodSheet();

private:
    void refreshChips();
    void openForm(std::optional<Prime> prime);
    BottomSheet* choiceSheet(const QString& titleKey, const QList<QPair<int, QString>>& entries, std::function<void(int)> chosen);

    Chip* typeChip_ = nullptr;
    Chip* statusChip_ = nullptr;
    Chip* periodChip_ = nullptr;
};
