#pragma once

#include <QString>

#include <optional>

namespace platform {
class DorvikSharedStorage;
}

// The shop-independent options of the customer display. A file that cannot be read, or any
// option of the wrong type, gives the defaults as a whole (null stands for absent).
class CustomerDisplaySettings {
public:
    static constexpr qint64 kDefaultThankYouSeconds = 12;

    QString welcomeMessage;
    bool showPrices = true;
    qint64 thankYouDurationSeconds = kDefaultThankYouSeconds;
    // Read and type-checked only.
    std::optional<bool> autoOpenOnStartup;
    std::optional<bool> useNativeSecondWindow;

    static CustomerDisplaySettings load(const platform::DorvikSharedStorage& storage);
    // The duration in milliseconds, kept to what a timer can wait.
    qint64 thankYouMs() const;
    bool operator==(const CustomerDisplaySettings&) const = default;
};
