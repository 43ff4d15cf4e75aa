#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CountryDetector;
class QLineEdit;
class QPushButton;

struct PhoneCountry {
    QString iso;       // "GN"
    QString nameFr;    // "Guinée"
    QString dialCode;  // "+224"
};

// The number handed to callers at every change.
struct PhoneNumber {
    QString isoCode;
    QString dialCode;
    QString number;  // national part, as typed
};

namespace PhoneCountries {
// Every region the phone library knows, named in French, in French alphabetical order.
const QList<PhoneCountry>& all();
std::optional<PhoneCountry> find(const QString& iso);
// Countries whose French name, code or dial code matches a search text (accents ignored).
QList<PhoneCountry> search(const QString& text);
// The initial value without a leading "+<dial code>" or "<dial code>" of the country.
QString nationalPart(const QString& initialValue, const QString& iso);
}  // namespace PhoneCountries

// The phone field's state: the country (unknown until the detector it is given answers) and
// the number; no check of its own — callers validate what they need.
class PhoneFieldState : public QObject {
    Q_OBJECT
public:
    PhoneFieldState(QString initialValue, CountryDetector& detector, QObject* parent = nullptr);
    std::optional<QString> country() const { return country_; }
    void setCountry(const QString& iso);  // a choice in the picker
    QString initialNational() const;
    PhoneNumber numberFor(const QString& national) const;
    void setNumber(const QString& national);  // from the widget, at every change

signals:
    void countryKnown(const QString& iso);
    void changed(const PhoneNumber& number);

private:
    QString initial_;
    std::optional<QString> country_;
};

class PhoneField : public QWidget {
    Q_OBJECT
public:
    PhoneField(const QString& label, std::function<void(const PhoneNumber&)> onChanged, const QString& initialValue,
               const QString& prefixIcon, CountryDetector& detector, QWidget* parent = nullptr);
    PhoneFieldState* state() const { return state_; }
    QLineEdit* numberEdit() const { return edit_; }

private:
    void showCountry();
    void openPicker();
    PhoneFieldState* state_;
    QLineEdit* edit_;
    QPushButton* countryButton_;
    QWidget* spinnerBox_;
    std::function<void(const PhoneNumber&)> onChanged_;
};
