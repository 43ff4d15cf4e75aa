#pragma once

#include <QString>

#include <optional>

namespace platform {
class KeyValueStore;
}

// How far this device went in a shop's five-step go-live wizard, whether it was finished and the
// intent chosen at its first step. Kept in the local store only; an empty shop id reads the
// defaults and writes nothing, and a stored value of the wrong kind reads as the default.
class MiseEnLigneProgressService {
public:
    static constexpr int lastStep = 4;

    explicit MiseEnLigneProgressService(platform::KeyValueStore& store) : store_(store) {}

    // 0..4: a whole number or a numeric text, clamped; 0 for anything else.
    int savedStep(const QString& boutiqueId) const;
    void saveStep(const QString& boutiqueId, int step);
    bool isCompleted(const QString& boutiqueId) const;
    // Finished, at the last step.
    void markCompleted(const QString& boutiqueId);
    std::optional<QString> intent(const QString& boutiqueId) const;
    void saveIntent(const QString& boutiqueId, const QString& intent);
    // The step, the completion and the intent forgotten.
    void reset(const QString& boutiqueId);

private:
    platform::KeyValueStore& store_;
};
