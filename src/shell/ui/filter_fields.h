#pragma once

#include "session/utilisateur.h"

#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;
class TapField;

// The list pages' shared filter fields: a day range under its label, and a type-ahead of the
// shop's users whose emptied text clears the choice.
namespace FilterFields {

QWidget* dateRange(const QString& label, const QString& objectName, std::function<void()> onTap, std::function<void()> onCleared,
                   TapField** fieldOut);

struct UserChoices {
    std::function<std::vector<Utilisateur>(const QString& text)> suggestions;
    std::function<const std::vector<Utilisateur>&()> users;
    std::function<void(const Utilisateur&)> choose;
    std::function<bool()> chosen;
    std::function<void()> clear;
};
QWidget* users(const QString& label, const QString& objectName, UserChoices choices, QLineEdit** editOut);

}  // namespace FilterFields
