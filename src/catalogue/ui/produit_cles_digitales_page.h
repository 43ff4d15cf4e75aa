#pragma once

#include "catalogue/produit_cles_digitales_page_state.h"

#include <QWidget>

class Navigator;
class SessionUserSource;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ToastCenter;

// The keys page of a product sold as resale keys: the available count, a text to paste keys
// into and the import button.
class ProduitClesDigitalesPage : public QWidget {
    Q_OBJECT
public:
    ProduitClesDigitalesPage(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, QString produitId, QString produitNom, Navigator& nav,
                             ToastCenter& toasts, QWidget* parent = nullptr);

    ProduitClesDigitalesPageState& state() { return *state_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void render();

    Navigator& nav_;
    ProduitClesDigitalesPageState* state_;
    ToastCenter& toasts_;
    QStackedWidget* stack_;
    QLabel* available_;
    QPlainTextEdit* keys_;
    QPushButton* import_;
    QWidget* importSpinner_;
    bool started_ = false;
};

// Registers the keys page under its route name (DigitalRoutes::produitCles).
void registerDigitalProductRoutes(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, ToastCenter& toasts);
