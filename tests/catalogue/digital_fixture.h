#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/produit_keys.h"
#include "catalogue_world.h"
#include "platform/file_storage.h"
#include "session/session_user.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTask>

#include <vector>

// What the digital screens are handed: the world's database, store and clock, the local session,
// the storage given and no callables.
struct DigitalSources {
    NoCallables callables;
    CatalogueSources of(TestWorld& world, platform::FileStorage* files) {
        return CatalogueSources{world.db(), TestWorld::kv(), world.clock, world.session(), files, callables, world.guard(), world.http()};
    }
};

// A file storage that records each upload and can refuse the n-th one.
class RecordingStorage : public platform::FileStorage {
public:
    struct Put {
        QString path, localFile, contentType;
        platform::StorageCustomMetadata custom;
    };
    std::vector<Put> puts;
    int failAt = -1;  // 0-based index of the upload that fails

    QCoro::Task<void> putBytes(QString, QByteArray, QString, platform::StorageCustomMetadata) override { co_return; }
    QCoro::Task<void> putFile(QString path, QString localFile, QString contentType,
                              platform::StorageCustomMetadata custom) override {
        if (int(puts.size()) == failAt) {
            failAt = -1;  // refuses once
            throw platform::StorageError(QStringLiteral("unavailable"), QStringLiteral("disk full"));
        }
        puts.push_back({path, localFile, contentType, custom});
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
    QCoro::Task<platform::StorageMetadata> metadata(QString) override { co_return platform::StorageMetadata{}; }
    QCoro::Task<QString> downloadUrl(QString) override { co_return QString(); }
};

// Runs a task that may wait on the fake clock (bounded commits) until it ends.
template <typename T>
T drive(platform::FakeClock& clock, QCoro::Task<T>&& task) {
    waitOrFail(clock, 100, [&] { return task.isReady(); }, "the task to finish");
    return await(std::move(task));
}
inline void drive(platform::FakeClock& clock, QCoro::Task<void>&& task) {
    waitOrFail(clock, 100, [&] { return task.isReady(); }, "the task to finish");
    await(std::move(task));
}

// Signs a user in on the local session for rights checks; gone with the world.
inline void signInAs(TestWorld& world, const QString& code, std::optional<QString> role) {
    Utilisateur u;
    u.id = QStringLiteral("u1");
    u.nom = QStringLiteral("Awa");
    u.code = code;
    u.role = std::move(role);
    LocalSession::setSessionUser(world.kv(), u);
    world.atEnd([] { TestWorld::kv().remove(QStringLiteral("user")); });
}

inline void putProduit(TestWorld& world, const QString& id, docdb::Map extra = {}) {
    docdb::Map m{{ProduitKeys::nom, QStringLiteral("Licence")}, {ProduitKeys::stock, 7}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    await(world.db().collection(ProduitKeys::collection).doc(id).set(m));
}

#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "session/boutique.h"

#include <deque>

struct DigitalNavigator : Navigator {
    std::vector<std::pair<QString, docdb::Map>> pushed;
    std::vector<ScreenOpening> pages;  // the typed pushes
    void push(const QString& route, const docdb::Map& args) override { pushed.emplace_back(route, args); }
    void pushOpening(ScreenOpening opening) override { pages.push_back(std::move(opening)); }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// Hands out the queued answers one by one; none once they are used up.
struct FakePicker : FilePicker {
    std::deque<std::optional<PickedFile>> answers;
    int asked = 0;
    std::vector<FilePick> requests;
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        ++asked;
        requests.push_back(request);
        std::vector<PickedFile> out;
        if (answers.empty()) co_return out;
        if (answers.front()) out.push_back(*answers.front());
        answers.pop_front();
        co_return out;
    }
};

// A shop whose storefront offers these kinds (none: every kind), of enterprise entreprise.
inline Boutique shopOffering(const QStringList& kinds, const QString& entreprise = QStringLiteral("e1")) {
    docdb::Array types;
    for (const QString& k : kinds) types.emplace_back(k);
    docdb::Map ent;
    if (!entreprise.isEmpty()) ent.insert(QStringLiteral("id"), entreprise);
    const docdb::Map m{{QStringLiteral("nom"), QStringLiteral("Kaloum")},
                       {QStringLiteral("entreprise"), ent},
                       {QStringLiteral("site_web"), docdb::Map{{QStringLiteral("types_offre"), types}}}};
    return Boutique::fromJson(QStringLiteral("b1"), m);
}
