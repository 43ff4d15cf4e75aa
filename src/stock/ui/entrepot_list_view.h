#pragma once

#include <QWidget>

class QAbstractItemModel;
class QListView;
class QStackedLayout;
class QStyledItemDelegate;

// A list of painted rows with, in its place, an empty panel or a spinner; in table mode the
// rows sit under their header in the white table card.
class EntrepotListView : public QWidget {
    Q_OBJECT
public:
    enum class Show { List, Empty, Loading };

    EntrepotListView(QAbstractItemModel* rows, QStyledItemDelegate* delegate, QWidget* header, QWidget* empty,
                      QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    QWidget* emptyPanel() const { return empty_; }
    void show(Show what);
    // Another empty panel in place of the current one.
    void replaceEmpty(QWidget* empty);
    Show shown() const { return shown_; }

private:
    QListView* list_;
    QWidget* empty_;
    QWidget* loading_;
    QStackedLayout* stack_;
    Show shown_ = Show::List;
};
