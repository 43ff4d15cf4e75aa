#pragma once

#include "render_dir.h"
#include "render_finding.h"
#include "shown_text.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QPushButton;
class QWidget;

// What a person checks in a screen rendered offscreen: no text cut short (but the app bar's
// title, cut to a phone's bar with the whole of it in its tooltip), no raw translation key, no
// French word on an English screen (where asked), nothing sticking out of its parent, no page
// column wider than its screen (where named), no icon touching its button's text (where asked),
// lists showing three rows at least (where named), and the sections the test names all there.
namespace renders {

// The widths the render tests look at: a desktop past the 1100 breakpoint, a phone under 600.
inline constexpr QSize desktop{1280, 800};
inline constexpr QSize phone{390, 844};

// A widget cut short or overhanging its parent on purpose (a long product name in a fixed
// card), or a known fault left for its screen; `who` is its objectName or its full text. A raw
// key is never let through.
struct Accepted {
    QString who;
    QString reason;
};

struct Expect {
    QStringList texts;        // each shown by some visible widget, or a visible row of a list
    QStringList objectNames;  // each a visible widget's
    QList<Accepted> accepted;
    // Also measure, in the picture, the blank between each push button's icon and its text.
    bool iconGaps = false;
    // Scroll areas (objectNames) that only scroll down: contents wider than them are a fault.
    QStringList columns;
    // On an English screen, a word only the French table uses is a finding ("French"): set by
    // the screens whose every text is translated, so that one left in French fails its test.
    bool english = false;
    // Lists (objectNames of item views) that must show at least three of their rows, or all
    // when they hold fewer, the first of them whole with whatever it paints (its buttons).
    QStringList lists;
};

QList<Finding> check(QWidget* root, const Expect& expect = {});

// Which columns of a push button's contents hold ink (anything far from the button's fill), left
// to right from `left`; empty for a button too small to have contents.
struct InkColumns {
    int left = 0;
    std::vector<bool> ink;
};
InkColumns inkColumns(QPushButton* b);
// The findings as one line each, empty when a person would see nothing wrong: for
// EXPECT_EQ(renders::findingsIn(page), "").
inline std::string findingsIn(QWidget* root, const Expect& expect = {}) { return report(check(root, expect)); }

// Controls a person cannot reach on that window: a visible button, switch, field, box or list
// row running past the window's left or right edge, or past the side of a scroll area it sits in
// (cut there, as a phone shows it); outside any scroll area, also past its top or bottom.
QList<Finding> controlsOutside(QWidget* window);
// For EXPECT_EQ(renders::controlsOutsideOf(window), "").
inline std::string controlsOutsideOf(QWidget* window) { return report(controlsOutside(window)); }

}  // namespace renders
