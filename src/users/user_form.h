#pragma once

#include "session/boutique.h"

#include <QString>

#include <optional>

// What the add and edit sheet gives: the phone and password only when adding, the
// commission only when the shop pays commissions.
struct UserForm {
    QString nom;
    QString fullPhone;   // dial code and national number, "+224620000000"
    QString role;
    QString password;    // empty: one is generated and sent by SMS
    QString commission;  // decimal text
};

namespace UserRecords {

// The commission as typed ("2,5" or "2.5"); none when it is no finite number from 0 to 100.
std::optional<double> parseCommission(const QString& text);

// The record of a new user, exactly: "boutique", "nom", "entreprise", "code", "telephone"
// (digits, no "+"), "commission", "role", "signup_date". No "status", "is_root" or
// "search_terme": the record reads active and not root.
docdb::Map newUserRecord(const Boutique& shop, const UserForm& form, const QString& code, const QString& signupDate);

// The searched text as the list uses it: emptying the field clears the filter, one or two
// characters keep the last term, three or more become the term.
class SearchTerm {
public:
    // Whether the term changed.
    bool onText(const QString& text);
    const QString& term() const { return term_; }

private:
    QString term_;
};

}  // namespace UserRecords
