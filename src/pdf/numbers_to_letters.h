#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>

// Amounts in words, for the totals documents print in letters.
namespace NumbersToLetters {

// One language's converter. For English the separator joins the pieces inside a group of three
// digits and a group to its scale word; groups are always joined by one blank. French keeps its
// own spelling whatever the separator.
class Base {
public:
    virtual ~Base() = default;
    QString separator = QStringLiteral("-");
    int maxNumberLength() const { return 3 * int(scaleWords().size()); }
    // Throws std::invalid_argument for a text that is not digits (optionally signed) and
    // std::length_error past maxNumberLength.
    QString toLetters(const QString& digits) const;
    QString toLetters(qint64 number) const { return toLetters(QString::number(number)); }
    virtual QString convertHundreds(int value, const QString& scaleWord, bool andFlag) const = 0;
    virtual QStringList scaleWords() const = 0;
    virtual QString zeroWord() const = 0;
    virtual QString minusWord() const = 0;
};

class French : public Base {
public:
    QString convertHundreds(int value, const QString& scaleWord, bool andFlag) const override;
    QStringList scaleWords() const override;
    QString zeroWord() const override { return QStringLiteral("zéro"); }
    QString minusWord() const override { return QStringLiteral("moins"); }
    QStringList unitsWords() const;
    QStringList tensWords() const;
};

class English : public Base {
public:
    explicit English(QString variant = {}) : variant(std::move(variant)) {}
    QString variant;  // "gb" for British English
    QString convertHundreds(int value, const QString& scaleWord, bool andFlag) const override;
    QStringList scaleWords() const override;
    QString zeroWord() const override;
    QString minusWord() const override { return QStringLiteral("minus"); }
};

// The language code is lower-cased: "fr", "en" and "en-gb" are known. Any other throws
// std::logic_error "Language xx is not yet supported\nyou can add it as plugin".
QString toLetters(const QString& languageCode, qint64 number);
// Sets the separator of every converter, for every later conversion of the process.
void setSeparator(const QString& separator);

// Support functions of the family.
QString removeLeadingZero(const QString& text);
QList<int> divideIntoHundreds(const QString& digits);  // most significant group first
struct HundredsTensUnits {
    int hundreds, tens, units;
};
HundredsTensUnits divideIntoHundredsTensUnits(qint64 value);

}  // namespace NumbersToLetters

// The French converter's words ("deux cents", "quatre-vingts", "deux cent mille", "deux millions"),
// for every document that writes French words. Never fails.
QString nombreEnLettresFr(qint64 n);
