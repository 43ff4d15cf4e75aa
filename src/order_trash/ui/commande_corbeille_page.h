#pragma once

#include "order_trash/commande_corbeille_state.h"

#include <QWidget>

class CommandeCorbeilleDetail;
class FormState;
class MessageBoxDialog;
class ModulePageFrame;
class Navigator;
class ProduitImageLoader;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ToastCenter;

// The order trash over its state: app bar (show all, empty, the day chevrons), heading,
// search and date fields, and the live list as rows on a wide window or cards on a phone.
class CommandeCorbeillePage : public QWidget {
    Q_OBJECT
public:
    CommandeCorbeillePage(CashDevice device, ProduitImageLoader& images, ToastCenter& toasts, Boutique shop, bool proFormat,
                          Navigator& nav, QWidget* parent = nullptr);
    CommandeCorbeilleState& state() { return *state_; }
    bool cards() const { return cards_; }
    QLabel* heading() const { return heading_; }
    // The entries shown now: rows or cards.
    QList<QWidget*> entries() const;
    // Reached by taps and by tests.
    CommandeCorbeilleDetail* showDetail(const Commande& order);
    MessageBoxDialog* askRestore(const Commande& order);
    MessageBoxDialog* askDelete(const Commande& order);
    MessageBoxDialog* askEmpty();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    void rebindList();
    void rebuildEntries();
    void fetchIfAtEnd();
    void updateStack();
    void updateHeading();
    ProduitImageLoader& images_;
    ToastCenter& toasts_;
    CommandeCorbeilleState* state_;
    ModulePageFrame* frame_;
    FormState* form_;
    QLabel* heading_;
    QStackedLayout* stack_;
    QScrollArea* scroll_;
    QVBoxLayout* entriesLayout_;
    QWidget* loading_;
    QWidget* empty_;
    QWidget* error_;
    QWidget* showAllText_ = nullptr;
    QWidget* showAllIcon_ = nullptr;
    QList<QWidget*> entries_;
    bool cards_ = false;
    bool failed_ = false;
};
