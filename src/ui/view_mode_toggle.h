#pragma once

#include <QToolButton>

// The app bar's cards-or-table switch of a list page: a white icon showing what a tap gives
// (the cards while the table is on, the table while the cards are). A phone always shows the
// cards, so there the switch takes no room at all. The page flips its mode on flipped(),
// stores it (ViewModeStore) and calls setTable.
class ViewModeToggle : public QToolButton {
    Q_OBJECT
public:
    explicit ViewModeToggle(bool table, QWidget* parent = nullptr);

    bool table() const { return table_; }
    void setTable(bool table);
    // Absent on a phone-sized layout, whatever the mode.
    void followLayout(bool mobile);
    // The icon's name for the mode ("view_module" while the table is on, else "view_list").
    static QString iconFor(bool table);

signals:
    // A tap: the mode asked for (the opposite of the one shown).
    void flipped(bool table);

private:
    bool table_;
};
