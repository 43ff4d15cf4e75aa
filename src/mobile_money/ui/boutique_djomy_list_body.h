#pragma once

#include "mobile_money/djomy_status_group.h"
#include "mobile_money/ui/boutique_djomy_row_delegate.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QListView;
class QStackedLayout;
class QVBoxLayout;

// The body the payments and payouts screens share: a spinner while loading, the error view when
// nothing could be loaded, else the scrolled content: the screen's own pieces on top, the filter
// chips, the rows as a table under its header or as cards, and the empty card.
class BoutiqueDjomyListBody : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString scrollName;
        QString listName;
        BoutiqueDjomyRowDelegate::Kind kind;
        QString emptyText;
        int bottomMargin = 16;  // room under the list, for a floating button
    };
    BoutiqueDjomyListBody(const Setup& setup, QAbstractItemModel* rows, QWidget* parent = nullptr);

    // Where the screen puts what stands above the chips.
    QVBoxLayout* head() const { return head_; }
    QListView* list() const { return list_; }
    const BoutiqueDjomyRowDelegate& delegate() const { return *delegate_; }

    // The spinner, the error view with its refresh (an error with nothing loaded), or the content.
    void showStatus(bool loading, const std::optional<QString>& error, bool loaded, const std::function<void()>& reload);
    // The chips of the selected group once loaded; the list, or the empty card when it has no row.
    void showRows(bool loaded, const std::optional<DjomyStatusGroup>& selected,
                  std::function<void(std::optional<DjomyStatusGroup>)> onSelected);
    // The rows as a table (under a header of those labels) or as cards, the list as tall as its
    // rows; the header is made again after dropHeader, when its labels changed.
    void layoutRows(bool table, const std::function<QStringList()>& headerLabels);
    void dropHeader();

private:
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* errorHolder_;
    QVBoxLayout* errorLayout_;
    QWidget* content_;
    QVBoxLayout* head_;
    QVBoxLayout* chips_;
    QVBoxLayout* headerSlot_;
    QWidget* header_ = nullptr;
    BoutiqueDjomyRowDelegate* delegate_;
    QListView* list_;
    QWidget* empty_;
};
