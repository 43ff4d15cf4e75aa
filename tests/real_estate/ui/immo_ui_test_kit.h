#pragma once

#include "foundation/file_picker.h"
#include "foundation/navigator.h"
#include "support/render_check.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <any>
#include <functional>
#include <vector>

// What the real-estate screen tests share: a navigator that records what the screens open
// (answering a typed screen as the test says), a picker that cancels, and the shots.

// Records every route and screen opened and how often the screens leave; a screen the test
// answers gets the answer, any other completes without one (dismissed).
struct ImmoTestNav : Navigator {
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

// Cancels every pick.
class ImmoNoPicker : public FilePicker {
public:
    QCoro::Task<std::vector<PickedFile>> pick(FilePick) override { co_return {}; }
};

// Shows a screen at a size and checks its picture as a person would, keeping the PNG.
struct ImmoUiShots {
    template <typename W>
    static void showAt(W& w, QSize size) {
        w.resize(size);
        w.show();
        QApplication::setActiveWindow(&w);
        settlePosted();
    }
    // `english`: whether an English render must hold no French word (a form not yet translated
    // through says false).
    static void shoot(QWidget& w, const QString& name, const renders::Expect& expect, bool english = true) {
        settlePosted();
        w.repaint();
        EXPECT_TRUE(w.grab().save(renders::renderDir("real_estate") + "/" + name + ".png"));
        // An English render of these screens holds no French word.
        renders::Expect judged = expect;
        judged.english = english;
        EXPECT_EQ(renders::findingsIn(&w, judged), "") << name.toStdString();
    }
};
