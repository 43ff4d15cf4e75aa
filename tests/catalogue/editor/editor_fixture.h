/*
 * Opens the product editor on a test world in which dialogs, camera, gallery and navigation are
 * scripted. A test seeds the database and the answers, calls open, drives the editor's tasks
 * through run, then looks at the toasts, the recorded questions and the stored documents. One
 * editor lives at a time: each open replaces the one before, while the database, the answers and
 * the toasts carry on.
 */
#pragma once

#include "catalogue/catalogue_world.h"
#include "catalogue/digital_fixture.h"
#include "catalogue/editor/produit_editor_state.h"

#include <deque>
#include <memory>

// Scripted answers for the editor's dialogs and sheets, with what was asked.
struct FakeEditorPorts : ProduitEditorPorts {
    std::deque<bool> confirms;  // none left: no
    std::optional<ProduitDuplicateAction> duplicateAnswer;
    std::optional<Categorie> categoryAnswer;
    std::optional<QString> photoAnswer;  // the camera's
    bool camera = false;
    QStringList confirmed;  // messages shown
    int duplicateAsked = 0, categoryAsked = 0;
    std::optional<Produit> duplicateOf;

    // The message is recorded before an answer is looked for, so a question that gets the default
    // "no" still shows in confirmed.
    QCoro::Task<bool> confirm(QString, QString message) override {
        confirmed.append(message);
        if (confirms.empty()) co_return false;
        const bool a = confirms.front();
        confirms.pop_front();
        co_return a;
    }
    QCoro::Task<std::optional<ProduitDuplicateAction>> askDuplicate(Produit existing, docdb::Map) override {
        ++duplicateAsked;
        duplicateOf = existing;
        auto answer = duplicateAnswer;  // co_return of a member would move it away
        co_return answer;
    }
    QCoro::Task<std::optional<Categorie>> createCategory() override {
        ++categoryAsked;
        auto answer = categoryAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> takePhoto() override {
        auto answer = photoAnswer;
        co_return answer;
    }
    bool hasCamera() const override { return camera; }
};

// The gallery: the same picture at every pick until it is changed; none, a cancel.
struct GalleryPicker : FilePicker {
    std::optional<QString> answer;
    std::vector<FilePick> requests;
    QCoro::Task<std::vector<PickedFile>> pick(FilePick request) override {
        requests.push_back(request);
        std::vector<PickedFile> out;
        // Name and size are read from the disk at the moment of the pick, so a test can move the
        // file between two picks.
        if (answer) out.push_back(PickedFile{*answer, QFileInfo(*answer).fileName(), QFileInfo(*answer).size()});
        co_return out;
    }
};

// A signed-in device with one shop, its categories and an editor opened on it.
struct EditorWorld {
    struct Toast {
        bool success;
        QString message, title;
    };

    explicit EditorWorld(TestWorld::Options options = {}) : cw(options) {}

    Boutique shop(const QString& type = QStringLiteral("Commerce générale"), docdb::Map extra = {}) const {
        docdb::Map m{{"nom", "Kaloum"}, {"entreprise", docdb::Map{{"id", "e1"}}}, {"type_activite", type}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Boutique::fromJson(QStringLiteral("b1"), m);
    }
    void putCategory(const QString& id, const QString& nom) {
        cw.put(QStringLiteral("categories/") + id, docdb::Map{{"nom", nom}, {"description", ""}, {"boutique", docdb::Map{{"id", "b1"}}}});
    }
    Categorie category(const QString& id) { return Categorie::fromJson(id, cw.data(QStringLiteral("categories/") + id)); }

    // The new editor is built while the previous one still exists, then takes its place. A
    // reference returned by an earlier open must not be used after this.
    ProduitEditorState& open(ProduitEditorArgs args) {
        state = std::make_unique<ProduitEditorState>(std::move(args), ports, picker, nav, cw.sources(callable));
        // Connected before the categories load, so that a toast raised by the loading is recorded
        // too. The lambda holds this, so the world has to stay where it is while the editor lives.
        QObject::connect(state.get(), &ProduitEditorState::toast, [this](bool ok, const QString& m, const QString& t) {
            toasts.push_back({ok, m, t});
        });
        run(state->categories().load());
        return *state;
    }
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        // The result is set aside so that cw.spin() runs after the task has ended and before the
        // caller looks at anything.
        T out = drive(cw.world.clock, std::move(task));
        cw.spin();
        return out;
    }
    void run(QCoro::Task<void>&& task) {
        drive(cw.world.clock, std::move(task));
        cw.spin();
    }
    QString lastToast() const { return toasts.empty() ? QString() : toasts.back().message; }
    std::vector<docdb::DocumentSnapshot> products() {
        return await(cw.db().collection(ProduitKeys::collection).get()).docs();
    }

    CatalogueWorld cw;
    CallableFunctions* callable = nullptr;  // the back end's callables an editor is opened with; none: no answer
    FakeEditorPorts ports;
    GalleryPicker picker;
    DigitalNavigator nav;
    // Declared after the world, the ports, the picker and the navigator it was given, so it is
    // destroyed before them.
    std::unique_ptr<ProduitEditorState> state;
    std::vector<Toast> toasts;
};
