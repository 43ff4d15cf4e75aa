#pragma once

#include "../real_estate_fixture.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "foundation/search_terms.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>

#include <any>
#include <functional>

// Records what the property screens open, answering a typed screen with what the test set.
struct ImmoBiensTestNav : Navigator {
    QStringList opened;
    std::vector<ScreenOpening> openings;
    std::function<std::any(const ScreenOpening&)> answer;
    int backs = 0;
    void push(const QString& route, const docdb::Map&) override { opened << route; }
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    void pushOpening(ScreenOpening opening) override {
        opened << opening.name;
        openings.push_back(std::move(opening));
    }
    QCoro::Task<void> present(ScreenOpening opening) override {
        opened << opening.name;
        if (answer) {
            std::any a = answer(opening);
            if (a.has_value()) opening.answer(std::move(a));
        }
        openings.push_back(std::move(opening));
        co_return;
    }
};

class ImmoBiensPicker : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return {}; }
};

// The property screens' world: the owner of shop B1 with every right, the loader, the toasts.
class ImmoBiensUiFixture : public RealEstateFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    ImmoUiSources uiSources() {
        return ImmoUiSources{sources(), TestWorld::kv(), nullptr, images, picker, toasts, world.http(), printer};
    }
    void bien(const QString& id, const QString& nom, const QString& type, const QString& statut, int day, docdb::Map extra = {}) {
        docdb::Array terms;
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.emplace_back(t);
        docdb::Map m{{"nom", nom},
                     {"reference", "BIEN20250000" + QString::number(day)},
                     {"type", type},
                     {"statut", statut},
                     {"adresse", "Rue KA-0" + QString::number(day)},
                     {"ville", "Conakry"},
                     {"boutique", docdb::Map{{"id", "B1"}}},
                     {"search_terme", terms},
                     {"date_creation", QDateTime(QDate(2025, 1, day), QTime(9, 0))}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("biens_immobiliers/" + id, m);
    }
    template <typename W>
    static void showAt(W& w, QSize size) {
        w.resize(size);
        w.show();
        QApplication::setActiveWindow(&w);
        settlePosted();
    }
    static void shoot(QWidget& w, const QString& name, const renders::Expect& expect) {
        settlePosted();
        w.repaint();
        EXPECT_TRUE(w.grab().save(renders::renderDir("real_estate") + "/" + name + ".png"));
        EXPECT_EQ(renders::findingsIn(&w, expect), "") << name.toStdString();
    }

    ProduitImageLoader images{world.http(), QString()};
    ImmoBiensPicker picker;
    ToastCenter toasts{world.clock};
    RecordingPrintService printer;
    ImmoBiensTestNav nav;
};
