#pragma once

#include <QString>

#include <optional>
#include <vector>

// The tabs of the desktop bottom bar, as data.
struct SessionServices;

struct BottomTab {
    int index = 0;  // 0..5
    QString labelKey;
    QString icon;
};

namespace BottomBarTabs {
inline constexpr int height = 68;
inline constexpr int highlightMs = 180;

// Index 0 always; 1 to 5 by the session user's rights; any other index never.
bool canAccessIndex(const SessionServices* session, int index);
// The tabs the session user may use, in index order, with the labels of the current mode.
std::vector<BottomTab> visibleTabs(const SessionServices* session);
}  // namespace BottomBarTabs

// The bar's selected and previous tab. A tap moves the highlight at once; a refused or
// cancelled tab moves it back.
class BottomBarSelection {
public:
    explicit BottomBarSelection(std::optional<int> currentIndex = std::nullopt) : selected_(currentIndex.value_or(0)) {}
    int selected() const { return selected_; }
    int previous() const { return previous_; }
    void tap(int index) {
        previous_ = selected_;
        selected_ = index;
    }
    void revert() { selected_ = previous_; }
    // The hosting screen rebuilt the bar with its own index.
    void follow(std::optional<int> currentIndex) {
        if (currentIndex && *currentIndex != selected_) selected_ = *currentIndex;
    }

private:
    int selected_ = 0;
    int previous_ = 0;
};
