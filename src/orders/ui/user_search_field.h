#pragma once

#include "docdb/database.h"
#include "orders/customer.h"
#include "session/boutique.h"

#include <QWidget>

#include <optional>

class SessionUserSource;
class BottomSheet;
class QCompleter;
class QLineEdit;
class QPushButton;
class CountryDetector;
class UserSearchFieldState;
class ToastCenter;
class WriteGuardService;

// The customer picker a host puts in its customer section: the type-ahead field over the
// shop's customers with its clear button, and the button that registers a new customer.
// The host reads the choice from clientChanged and may preset the text with setText.
class UserSearchField : public QWidget {
    Q_OBJECT
public:
    // country: the detection the registration's phone field defaults to; it and toasts outlive the field.
    UserSearchField(const SessionUserSource& session, const Boutique& shop, docdb::Database db, WriteGuardService& guard, bool allowCargoRecipient, ToastCenter& toasts,
                    CountryDetector& country,
                    QWidget* parent = nullptr);
    ~UserSearchField() override;

    UserSearchFieldState& state() const { return *state_; }
    void setText(const QString& text);
    QString text() const;

    QLineEdit* edit() const { return edit_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* registerButton() const { return register_; }
    QCompleter* completer() const { return completer_; }
    // The suggestions' names as the list shows them; empty when nothing matches.
    QStringList suggestionTexts() const;

    // Opens the registration sheet over the window; the sheet closes itself on save.
    BottomSheet* openRegistration();

signals:
    void clientChanged(const std::optional<Customer>& customer);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CountryDetector& country_;
    void arrange();
    void showSuggestions();

    UserSearchFieldState* state_;
    ToastCenter& toasts_;
    class SuggestionModel* model_;
    QLineEdit* edit_;
    QPushButton* clear_;
    QPushButton* register_;
    QCompleter* completer_;
    class QBoxLayout* row_;
    bool wide_ = false;
};
