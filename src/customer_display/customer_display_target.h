#pragma once

#include <QString>

#include <optional>
#include <vector>

// One connected screen as the customer display's launcher and picker see it.
struct CustomerDisplayTarget {
    QString id;                   // the platform's name of the screen
    int index = 0;                // 1-based, in the platform's order
    bool isPrimary = false;
    std::optional<QString> name;  // the screen's model, when the platform gives one
    double width = 0;             // the visible size, else the full size
    double height = 0;
    bool operator==(const CustomerDisplayTarget&) const = default;
};

using CustomerDisplayTargets = std::vector<CustomerDisplayTarget>;
