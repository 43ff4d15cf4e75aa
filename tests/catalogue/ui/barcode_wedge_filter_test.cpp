/*
 * Checks how fast key presses ended by Enter are told apart from ordinary typing and delivered as
 * one scanned code. The rules of timing are tested on BarcodeWedge alone, then BarcodeWedgeFilter
 * is tested on a real window, where a scan must reach the subscribed screen and leave the focused
 * field as it was. Time comes from a fake clock that the tests advance before each key, so no test
 * depends on how fast it runs. The window tests also cover what may stand in the way: sheets,
 * dialogs, closed or hidden screens and an open suggestion list.
 */
#include "catalogue/ui/barcode_wedge_filter.h"

#include "ui/bottom_sheet.h"
#include "ui/message_box_dialog.h"
#include "support/wait_until.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
const QString kEan13 = QStringLiteral("4006381333931");

// A shown window holding a screen with a focused text field; scans land in `scans`.
struct WedgeFixture : ::testing::Test {
    // Must stay declared before filter, which is built from it: members are initialised in the
    // order of their declaration.
    platform::FakeClock clock;
    BarcodeWedgeFilter filter{clock};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window through Qt's parent link, as the field is by the screen, so neither is
    // deleted by the fixture.
    QWidget* screen = new QWidget(window.get());
    QLineEdit* field = new QLineEdit(screen);
    QStringList scans;

    // The window is shown and made active before the field takes the focus, since press sends its
    // keys to whichever widget has the focus.
    void SetUp() override {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(screen);
        new QVBoxLayout(screen);
        screen->layout()->addWidget(field);
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        filter.subscribe(screen, [this](const QString& code) { scans << code; });
    }

    // Types text into whatever has focus, gapMs between keys, then Enter after the same gap.
    void type(const QString& text, qint64 gapMs, bool enter = true) {
        // The clock moves before the first character too, so a pause made by the caller adds to
        // the gap: 300 ms and then a run at 50 ms leaves 350 ms before its first key.
        for (QChar c : text) {
            clock.advance(gapMs);
            // The character code serves as the Qt key code, which holds for the digits used here.
            press(Qt::Key(c.unicode()), QString(c));
        }
        if (enter) {
            clock.advance(gapMs);
            press(Qt::Key_Return, QStringLiteral("\r"));
        }
    }
    // The same through the window system, as a reader's keys come: an open popup takes them.
    void typeIntoWindow(const QString& text, qint64 gapMs) {
        for (QChar c : text + QLatin1Char('\r')) {
            clock.advance(gapMs);
            if (c == '\r') QTest::keyClick(window->windowHandle(), Qt::Key_Return);
            else QTest::keyClick(window->windowHandle(), c.toLatin1());
        }
    }
    void press(Qt::Key key, const QString& text) {
        // Goes straight to the focused widget, past any popup. With no focus, as after the screen
        // is deleted, the window gets the key.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
    }
};
}  // namespace

TEST(BarcodeWedgeRuns, FastKeysEndedByEnterMakeOneCode) {
    platform::FakeClock clock;
    struct Case {
        const char* name;
        QList<std::pair<qint64, QString>> keys;  // gap before each key of the group ("\n" is Enter)
        std::optional<QString> code;
    } cases[] = {
        {"50 ms apart", {}, kEan13},
        {"300 ms pause inside",
         {{50, "4006"}, {300, "3"}, {50, "81333931"}, {50, "\n"}},
         QStringLiteral("381333931")},
        {"Enter alone", {{50, "\n"}}, std::nullopt},
        {"Enter late", {{50, "123"}, {200, "\n"}}, std::nullopt},
        {"199 ms is still fast", {{199, "123"}, {199, "\n"}}, QStringLiteral("123")},
    };
    // The first case's keys: thirteen digits 50 ms apart, then Enter.
    cases[0].keys = {{50, kEan13}, {50, "\n"}};
    for (const Case& c : cases) {
        // Each case starts with a new wedge, so no characters are left over from the one before,
        // though the clock runs on.
        BarcodeWedge wedge(clock);
        std::optional<QString> got;
        for (const auto& [gap, keys] : c.keys) {
            for (QChar k : keys) {
                // The gap comes before every key of a group. In the pause case the 300 ms before
                // "3" discard "4006", and "3" with "81333931" gives 381333931. A gap of 199 ms
                // still joins two keys, while Enter after 200 ms yields no code.
                clock.advance(gap);
                if (k == '\n') got = wedge.feedEnter();
                else wedge.feedChar(k);
            }
        }
        EXPECT_EQ(got, c.code) << c.name;
    }
}

TEST_F(WedgeFixture, ScanReachesTheScreenAndLeavesTheFieldItsOwnText) {
    field->setText(QStringLiteral("Riz"));
    field->setCursorPosition(3);
    type(kEan13, 50);
    EXPECT_EQ(scans, QStringList{kEan13});
    // None of the thirteen digits may stay behind, nor may the text that stood there before be
    // lost.
    EXPECT_EQ(field->text(), QStringLiteral("Riz"));
}

TEST_F(WedgeFixture, SlowTypingIsNoScanAndStaysInTheField) {
    type(QStringLiteral("4006"), 300);
    EXPECT_TRUE(scans.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("4006"));
}

TEST_F(WedgeFixture, APauseSplitsTheRunAndOnlyTheLastPartIsTaken) {
    // No Enter here: these four digits are cut off by the pause and stay in the field as typed
    // text, while the run after it is taken out.
    type(QStringLiteral("4006"), 50, false);
    clock.advance(300);
    type(QStringLiteral("381333931"), 50);
    EXPECT_EQ(scans, QStringList{QStringLiteral("381333931")});
    EXPECT_EQ(field->text(), QStringLiteral("4006"));
}

TEST_F(WedgeFixture, EnterAloneGivesNothing) {
    type(QString(), 50);
    EXPECT_TRUE(scans.isEmpty());
}

TEST_F(WedgeFixture, ASheetOrADialogOverTheScreenDropsTheScan) {
    // Held as functions so that each cover is created only on its own turn and the two are never
    // open together.
    const std::vector<std::pair<const char*, std::function<ModalOverlay*()>>> covers = {
        {"sheet", [&] { return new BottomSheet(window.get()); }},
        {"dialog", [&] { return new MessageBoxDialog(QStringLiteral("Supprimer ?"), QStringLiteral("Sûr ?"), window.get()); }},
    };
    for (const auto& [name, make] : covers) {
        ModalOverlay* cover = make();
        cover->open();
        type(kEan13, 50);
        EXPECT_TRUE(scans.isEmpty()) << name;
        cover->close();
        // Lets the closing of this cover run its course before the next one opens.
        QApplication::processEvents();
    }
    // With both covers gone the same scan arrives, and exactly once: the subscription has
    // survived, and the scans made under the covers were dropped, not kept for later.
    type(kEan13, 50);
    EXPECT_EQ(scans, QStringList{kEan13});
}

TEST_F(WedgeFixture, AClosedScreenTakesNothing) {
    // Deleting the screen takes the field with it, and the subscription must not call back for a
    // screen that is gone. The pointer is cleared because the fixture still holds it.
    delete screen;
    screen = nullptr;
    type(kEan13, 50);
    EXPECT_TRUE(scans.isEmpty());
}

TEST_F(WedgeFixture, AHiddenPageTakesNothing) {
    // The screen still exists and is still subscribed; being hidden is enough to stop delivery.
    screen->hide();
    type(kEan13, 50);
    EXPECT_TRUE(scans.isEmpty());
}

TEST_F(WedgeFixture, ARunWhileTheFieldsCompleterListIsOpenIsAScan) {
    // An open list takes the keys and hands them on to the field itself.
    auto* completer = new QCompleter(QStringList{QStringLiteral("4006 Riz"), QStringLiteral("Riz parfumé")}, field);
    // Unfiltered, so the list can open on an empty field and does not depend on the text matching
    // a suggestion.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    field->setCompleter(completer);
    struct Case {
        const char* name;
        QString before;
        qint64 gapMs;
        QStringList scans;
        QString after;
    } cases[] = {
        {"a reader into the empty field", QString(), 20, {kEan13}, QString()},
        {"a reader after typed text", QStringLiteral("Riz"), 20, {kEan13}, QStringLiteral("Riz")},
        {"a person typing", QString(), 300, {}, kEan13},
    };
    for (const Case& c : cases) {
        scans.clear();
        field->setText(c.before);
        field->setCursorPosition(int(c.before.size()));
        completer->complete();
        // The list must really be showing before the keys are sent, or they would go to the field
        // directly and the case would test nothing new.
        ASSERT_TRUE(waitUntil([&] { return completer->popup()->isVisible(); }, "the suggestions")) << c.name;
        // A full second separates this run from the keys of the previous case.
        clock.advance(1000);
        typeIntoWindow(kEan13, c.gapMs);
        EXPECT_EQ(scans.join(','), c.scans.join(',')) << c.name;
        // At 20 ms the digits are removed again and the earlier text remains; at 300 ms they are a
        // person's typing and all thirteen stay.
        EXPECT_EQ(field->text().toStdString(), c.after.toStdString()) << c.name;
        completer->popup()->hide();
    }
}
