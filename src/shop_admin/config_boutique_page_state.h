#pragma once

// Which category of a shop's configuration hub is shown, and on a phone whether its section is
// open over the list of categories.
class ConfigBoutiquePageState {
public:
    ConfigBoutiquePageState(int categoryCount, int initialIndex);

    int selected() const { return selected_; }
    bool sectionOpen() const { return sectionOpen_; }
    int count() const { return count_; }

    void select(int index);       // the desktop's navigation card
    void openSection(int index);  // a phone's list row
    // A phone's back: true when it closed the open section instead of leaving the page.
    bool back();
    bool backClosesSection() const { return sectionOpen_ && count_ > 1; }

private:
    int count_;
    int selected_;
    bool sectionOpen_;
};
