#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

// Whether a slug is free for a shop's storefront. Shop and enterprise slugs share one space,
// seen through the public documents every tenant may read; of the private shop records only
// those of the caller's own enterprise are asked (an unpublished shop of his), never another's.
class StorefrontSlugService {
public:
    explicit StorefrontSlugService(docdb::Database db) : db_(std::move(db)) {}

    // False for a blank slug, one another shop of the enterprise holds in its settings, one
    // another shop publishes, or one an enterprise publishes. A failed cache read is raised.
    QCoro::Task<bool> isSlugAvailable(QString slug, QString boutiqueId, QString entrepriseId) const;

private:
    docdb::Database db_;
};
