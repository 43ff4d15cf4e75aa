#pragma once

#include "../employer_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "hr/employer_service.h"
#include "hr/ui/hr_ui_sources.h"
#include "support/render_check.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QApplication>

// Answers each pick with the files set beforehand.
class HrUiTestPicker : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return next; }
    std::vector<PickedFile> next;
};

// Records what the screens open; answers nothing.
struct HrUiTestNav : Navigator {
    QStringList opened;
    void push(const QString& route, const docdb::Map&) override { opened << route; }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    void pushOpening(ScreenOpening opening) override { opened << opening.name; }
    // Finishes at once, so a caller awaiting the screen goes on as if it had been closed.
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened << opening.name;
        co_return;
    }
    int backs = 0;
};

// The HR screens' world: the employee fixture's manager with every right, the picture loader,
// a picker and the toasts, both languages.
class HrUiFixture : public EmployerFixture {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override {
        // Overlays go first, then the events their closing posted, and the language last.
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    HrUiSources uiSources() { return HrUiSources{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http()}; }
    QString add(const QString& nom, const QString& status, docdb::Map extra = {}) {
        docdb::Map data{{"nom", nom}, {"status", status}, {"telephone", "62000000"}, {"poste", "Vendeur"}, {"salaire_base", 1500000}};
        // Entries of extra are laid over the defaults above, so a test names just what differs.
        for (const auto& [k, v] : extra) data.insert(k, v);
        return await(EmployerService(sources()).create(shop(), data)).id();
    }
    template <typename W>
    static void showAt(W& w, QSize size) {
        w.resize(size);
        w.show();
        // Focus and key events need an active window.
        QApplication::setActiveWindow(&w);
        settlePosted();
    }
    static void shoot(QWidget& w, const QString& name, const renders::Expect& expect) {
        settlePosted();
        w.repaint();
        EXPECT_TRUE(w.grab().save(renders::renderDir("hr") + "/" + name + ".png"));
        // An English render of these screens holds no French word.
        renders::Expect judged = expect;
        judged.english = true;
        // This name hides the parameter inside the loop; the message at the end uses the picture's
        // name again.
        for (const char* name : {"Entrée principale", "Dépôt", "Ventes", "Objectif du trimestre"})
            judged.accepted << renders::Accepted{QString::fromUtf8(name), "the fixture's own names"};
        judged.accepted << renders::Accepted{"biometricWebhookAddress", "an address, not words"};
        EXPECT_EQ(renders::findingsIn(&w, judged), "") << name.toStdString();
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    ProduitImageLoader images{world.http(), QString()};
    HrUiTestPicker picker;
    ToastCenter toasts{world.clock};
    HrUiTestNav nav;
};
