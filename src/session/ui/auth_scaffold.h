#pragma once

#include "session/api_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class Card;
class CountryDetector;
struct SessionServices;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
namespace platform {
class HttpClient;
class Clock;
}  // namespace platform
class ToastCenter;

// What the sign-in pages are handed by the wiring: the clock of the copyright's year and the
// country detection the phone fields default to.
struct AuthPageSources {
    platform::Clock& clock;
    ToastCenter& toasts;  // where a failed request's error shows
    CountryDetector& country;
    const SessionServices& session;  // what signing in or registering opens the session through, and the back end's requests
};

// The frame of the sign-in family of pages: a brand-green background, a white rounded card
// centred on it (bounded by the device's sign-in card width), the logo and title on top, the
// copyright line at the bottom, and an optional round back button.
class AuthScaffold : public QWidget {
    Q_OBJECT
public:
    explicit AuthScaffold(const AuthPageSources& sources, const QString& title, const QString& subtitle = QString(),
                          QWidget* parent = nullptr);

    // Where the page puts its fields, buttons and links (between the title and the footer).
    QVBoxLayout* body() const { return body_; }
    void setBackAction(std::function<void()> action);
    Card* card() const { return card_; }

    // A text link in the brand colour.
    static QWidget* link(const QString& text, std::function<void()> action, Qt::Alignment align);
    // "Question? " followed by a link, centred.
    static QWidget* promptLink(const QString& prompt, const QString& linkText, std::function<void()> action);
    // An eye button at the end of a password field; the caller keeps its look in step.
    static QAction* addEyeButton(QLineEdit* edit, std::function<void()> onToggle);
    static void setEyeLook(QAction* eye, bool obscured);
    // The phone field of the view kit dressed for the card, in a labelled box that shows the
    // form's error for name; changes reach onChanged with the dial code and the typed number.
    static QWidget* phoneField(const AuthPageSources& sources, class FormState& form, const QString& name, const QString& label,
                               std::function<QString(const QString&)> validator,
                               std::function<void(const QString& dialCode, const QString& national)> onChanged);
    // The field's line edit inside a MakeForm field.
    static QLineEdit* lineEditOf(QWidget* field, const QString& name);
    // A MakeForm text field added to the card's body; returns its line edit.
    static QLineEdit* addTextField(class FormState& form, QVBoxLayout* body, const QString& label, const QString& name,
                                   const QString& icon, bool secret, std::function<QString(const QString&)> validator,
                                   std::function<void(const QString&)> onChanged);
    // Eye buttons on password fields that all toggle together; returns what shows or hides
    // them, for the page to call when its state says so.
    static std::function<void(bool obscured)> addEyeButtons(const QList<QLineEdit*>& edits, bool obscured,
                                                            std::function<void()> onToggle);
    // The card's full-width main button, found by tests under objectName.
    static QWidget* submitButton(const QString& text, const QString& objectName, int topPadding,
                                 std::function<void()> onPressed);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutForSize();
    QScrollArea* scroll_;
    QWidget* content_;
    Card* card_;
    QVBoxLayout* body_;
    QToolButton* backButton_ = nullptr;
};

// The logo: the brand mark and the name, 40 high.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    explicit AuthLogo(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// submitForm's wait dialog and error toast over the view kit.
class UiApiFeedback : public ApiFeedback {
public:
    explicit UiApiFeedback(ToastCenter& toasts) : toasts_(toasts) {}
    void showWait() override;
    void closeWait() override;
    void showError(const QString& message, const QString& title) override;

private:
    ToastCenter& toasts_;
};
