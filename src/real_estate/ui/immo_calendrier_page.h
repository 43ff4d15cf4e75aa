#pragma once

#include "real_estate/immo_calendrier_state.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

class BottomSheet;
class Navigator;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// A month of the shop's due dates: the month bar with its arrows, one cell per day coloured by
// what the day holds, and the month's list; a day with due dates opens its sheet, a due date the
// payments page.
class ImmoCalendrierPage : public QWidget {
    Q_OBJECT
public:
    ImmoCalendrierPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);

    ImmoCalendrierState* state() const { return state_; }
    QLabel* monthTitle() const { return title_; }
    // The day's sheet, as a tap on its cell opens it; none for a day without due dates.
    BottomSheet* showDaySheet(int day);
    void changeMonth(int step);
    void retry();

private:
    void rebuild();
    void load();
    QWidget* tile(const TransactionImmobiliere& t, QWidget* sheet);
    void openPayments();

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoCalendrierState* state_;
    QLabel* title_;
    QStackedLayout* stack_;
    QVBoxLayout* monthHost_;
    QLabel* errorText_;
    QPushButton* indexDetails_;
};
