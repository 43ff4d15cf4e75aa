/*
 * Keeps a shop's progress through the go-live wizard in the local store, under separate keys for
 * the step, the completion and the intent, each made from the shop id. Values are checked when
 * read and steps are bounded both ways, so a damaged entry cannot send the wizard to a step it
 * lacks.
 */
#include "session/mise_en_ligne_progress_service.h"

#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"

#include <algorithm>

int MiseEnLigneProgressService::savedStep(const QString& boutiqueId) const {
    if (boutiqueId.isEmpty()) return 0;
    const docdb::Value v = store_.read(LocalKeys::miseEnLigneStep(boutiqueId));
    qint64 step = 0;
    if (v.isInt()) {
        step = v.toInt();
    } else if (v.isString()) {
        bool ok = false;
        // Text is trimmed and read in base ten: " 3 " gives 3, "12" gives 12 and is clamped to 4
        // below, "abc" gives 0.
        step = v.toString().trimmed().toLongLong(&ok, 10);
        if (!ok) step = 0;
    }
    return int(std::clamp<qint64>(step, 0, lastStep));
}

void MiseEnLigneProgressService::saveStep(const QString& boutiqueId, int step) {
    if (boutiqueId.isEmpty()) return;
    // Bounded before storing too: -1 is kept as 0 and 9 as 4.
    store_.write(LocalKeys::miseEnLigneStep(boutiqueId), qint64(std::clamp(step, 0, lastStep)));
}

bool MiseEnLigneProgressService::isCompleted(const QString& boutiqueId) const {
    if (boutiqueId.isEmpty()) return false;
    const docdb::Value v = store_.read(LocalKeys::miseEnLigneCompleted(boutiqueId));
    // Only a stored boolean true counts; a missing value or a text "true" reads as not finished.
    return v.isBool() && v.toBool();
}

void MiseEnLigneProgressService::markCompleted(const QString& boutiqueId) {
    if (boutiqueId.isEmpty()) return;
    store_.write(LocalKeys::miseEnLigneCompleted(boutiqueId), true);
    // Moves the step along, so savedStep agrees with the completion.
    store_.write(LocalKeys::miseEnLigneStep(boutiqueId), qint64(lastStep));
}

std::optional<QString> MiseEnLigneProgressService::intent(const QString& boutiqueId) const {
    if (boutiqueId.isEmpty()) return std::nullopt;
    return records::textForm(store_.read(LocalKeys::miseEnLigneIntent(boutiqueId)));
}

void MiseEnLigneProgressService::saveIntent(const QString& boutiqueId, const QString& intent) {
    if (boutiqueId.isEmpty()) return;
    store_.write(LocalKeys::miseEnLigneIntent(boutiqueId), intent);
}

void MiseEnLigneProgressService::reset(const QString& boutiqueId) {
    if (boutiqueId.isEmpty()) return;
    store_.remove(LocalKeys::miseEnLigneCompleted(boutiqueId));
    store_.remove(LocalKeys::miseEnLigneStep(boutiqueId));
    store_.remove(LocalKeys::miseEnLigneIntent(boutiqueId));
}
