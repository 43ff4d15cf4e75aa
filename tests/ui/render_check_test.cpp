// The render check itself: a planted fault of each kind is reported with the widget a person
// would point at, a clean page is not, and a widget cut short on purpose can be let through.
#include "foundation/app_translations.h"
#include "support/pdf_page_check.h"
#include "support/render_check.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui_theme_once.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Long enough to be cut anywhere, and no language's words: a clean page in both.
const QString kLong = QStringLiteral("Kaloum Matam Dixinn Ratoma Conakry Kindia Boke Labe Siguiri");

// A page of a heading, a wrapped paragraph and a button, all room to spare; the test plants one
// fault in it.
struct RenderPage {
    QWidget root;
    QVBoxLayout* column = new QVBoxLayout(&root);
    RenderPage() {
        auto* heading = new QLabel(AppTranslations::tr("sales_statistics"));
        heading->setObjectName(QStringLiteral("heading"));
        auto* body = new QLabel(kLong + QStringLiteral(", ") + kLong + QStringLiteral(", ") + kLong);
        body->setWordWrap(true);
        auto* save = new QPushButton(AppTranslations::tr("save"));
        column->addWidget(heading);
        column->addWidget(body);
        column->addWidget(save);
        column->addStretch();
    }
    QList<renders::Finding> shown(QSize size, const renders::Expect& e = {}) {
        root.resize(size);
        root.show();
        settlePosted();
        return renders::check(&root, e);
    }
    template <class W>
    W* plant(W* w, const QString& name) {
        w->setObjectName(name);
        column->insertWidget(1, w);
        return w;
    }
};

class RenderCheck : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
};

TEST_F(RenderCheck, ACleanPageHasNoFindingInEitherLanguageOrWidth) {
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            RenderPage p;
            const auto f = p.shown(size, {{AppTranslations::tr("save")}, {"heading"}, {}});
            EXPECT_TRUE(f.isEmpty()) << locale.toStdString() << " " << size.width() << renders::report(f);
        }
    }
}

TEST_F(RenderCheck, EachPlantedFaultIsReportedOnItsWidget) {
    struct Case {
        const char* name;
        QString problem;
        std::function<void(RenderPage&)> plant;
    };
    const std::vector<Case> cases = {
        {"narrow", "clipped", [](RenderPage& p) { p.plant(new QLabel(kLong), "narrow")->setFixedWidth(60); }},
        {"short", "clipped",
         [](RenderPage& p) {
             auto* l = p.plant(new QLabel(kLong + QStringLiteral(" ") + kLong), "short");
             l->setWordWrap(true);
             l->setFixedSize(120, 20);
         }},
        {"tight", "clipped", [](RenderPage& p) { p.plant(new QPushButton(kLong), "tight")->setFixedWidth(90); }},
        {"cut", "elided",
         [](RenderPage& p) {
             auto* l = p.plant(new QLabel, "cut");
             l->setText(l->fontMetrics().elidedText(kLong, Qt::ElideRight, 80));
         }},
        {"raw", "raw key", [](RenderPage& p) { p.plant(new QLabel(QStringLiteral("sales_statistics")), "raw"); }},
        {"unknownKey", "raw key", [](RenderPage& p) { p.plant(new QPushButton(QStringLiteral("confirm_the_order_now")), "unknownKey"); }},
        {"inTitle", "raw key", [](RenderPage& p) { p.plant(new QLabel(QStringLiteral("Rapport : stock_history (3)")), "inTitle"); }},
        {"astray", "outside parent",
         [](RenderPage& p) {
             auto* w = new QLabel(QStringLiteral("42"), &p.root);
             w->setObjectName(QStringLiteral("astray"));
             w->setGeometry(p.root.width() - 20, 10, 100, 20);
         }},
    };
    for (const Case& c : cases) {
        RenderPage p;
        p.root.resize(renders::phone);
        c.plant(p);
        const auto f = p.shown(renders::phone);
        ASSERT_EQ(f.size(), 1) << c.name << renders::report(f);
        EXPECT_EQ(f[0].problem, c.problem) << c.name;
        EXPECT_TRUE(f[0].where.contains(QLatin1Char('#') + QString::fromLatin1(c.name))) << renders::report(f);
    }
}

// An English screen keeping a French text is reported on its widget, whether the text is a
// table's French or written in the code; names and figures are no one's words, and the same
// texts on a French screen are right.
TEST_F(RenderCheck, AFrenchWordOnAnEnglishScreenIsReported) {
    struct Case {
        const char* text;
        const char* locale;
        const char* french;  // the word reported, "" for none
    };
    const Case cases[] = {
        {"Filtrer par date", "en_US", "Filtrer"},
        {"Nouveau stock: 3", "en_US", "Nouveau"},
        {"Reçu", "en_US", "Reçu"},
        {"Stock avant inventaire: 22", "en_US", "avant"},
        {"New stock: 3", "en_US", ""},
        {"Kaloum 2 480 000 GNF", "en_US", ""},
        {"Filtrer par date", "fr_FR", ""},
    };
    for (const Case& c : cases) {
        AppTranslations::setLocale(c.locale);
        RenderPage p;
        p.plant(new QLabel(QString::fromUtf8(c.text)), "planted");
        const auto f = p.shown(renders::desktop, {.english = true});
        const QString french = QString::fromUtf8(c.french);
        if (french.isEmpty()) {
            EXPECT_TRUE(f.isEmpty()) << c.text << " " << c.locale << renders::report(f);
            continue;
        }
        ASSERT_EQ(f.size(), 1) << c.text << renders::report(f);
        EXPECT_EQ(f[0].problem, "French") << c.text;
        EXPECT_EQ(f[0].detail, french) << c.text;
        EXPECT_TRUE(f[0].where.contains("#planted")) << renders::report(f);
        // A French name a test shows on purpose is let through by name, and a screen not yet
        // translated through and through is not judged.
        RenderPage q;
        q.plant(new QLabel(QString::fromUtf8(c.text)), "planted");
        EXPECT_TRUE(q.shown(renders::desktop).isEmpty()) << c.text;
        RenderPage r;
        r.plant(new QLabel(QString::fromUtf8(c.text)), "planted");
        EXPECT_TRUE(r.shown(renders::desktop, {.accepted = {{"planted", "a shop's own name"}}, .english = true}).isEmpty()) << c.text;
    }
}

// A glyph filling its icon up to a text that starts with ink has only the style's own two pixels
// between them; the kit's trailing icon keeps the theme's spacing.
TEST_F(RenderCheck, AnIconTouchingItsButtonsTextIsReportedWhereAsked) {
    renders::Expect gaps;
    gaps.iconGaps = true;
    QPixmap solid(16, 16);
    solid.fill(Qt::black);
    {
        RenderPage p;
        p.plant(new QPushButton(QIcon(solid), QString::fromUtf8("\u2588 Valider")), "touching");
        EXPECT_TRUE(p.shown(renders::phone).isEmpty()) << "only where asked";
        const auto f = p.shown(renders::phone, gaps);
        ASSERT_EQ(f.size(), 1) << renders::report(f);
        EXPECT_EQ(f[0].problem, "touching");
        EXPECT_TRUE(f[0].where.contains("#touching")) << renders::report(f);
    }
    RenderPage p;
    auto* chip = p.plant(new QPushButton(QString::fromUtf8("\u2588 En transit")), "trailing");
    Icons::setTrailingIcon(chip, QStringLiteral("sms"), Theme::orange, 16);
    const auto f = p.shown(renders::phone, gaps);
    EXPECT_TRUE(f.isEmpty()) << renders::report(f);
}

TEST_F(RenderCheck, ExpectedSectionsMissingAreReported) {
    RenderPage p;
    const auto f = p.shown(renders::desktop, {{AppTranslations::tr("stock_history")}, {"totals"}, {}});
    ASSERT_EQ(f.size(), 2) << renders::report(f);
    EXPECT_EQ(f[0].problem, "missing");
    EXPECT_EQ(f[1].where, "#totals");
}

TEST_F(RenderCheck, AcceptedWidgetsAndScrolledContentsAreLetThrough) {
    RenderPage p;
    auto* cut = p.plant(new QLabel, "productName");
    cut->setText(cut->fontMetrics().elidedText(kLong, Qt::ElideRight, 80));
    p.plant(new QLabel(kLong), "cardTitle")->setFixedWidth(60);
    // A list taller than its viewport: its rows leave the viewport by design.
    auto* area = p.plant(new QScrollArea, "list");
    auto* rows = new QWidget;
    rows->setFixedSize(200, 2000);
    area->setWidget(rows);
    area->setFixedHeight(100);
    const auto f = p.shown(renders::phone, {{}, {}, {{"productName", "a long name in a fixed card"}, {kLong, "by its full text"}}});
    EXPECT_TRUE(f.isEmpty()) << renders::report(f);
}

TEST_F(RenderCheck, AControlOutsideThePhonesWindowIsReportedAndOneBelowTheFoldIsNot) {
    QWidget window;
    window.resize(renders::phone);
    auto* column = new QVBoxLayout(&window);
    // A page column that outgrew its scroll area: its right-hand switch is cut off.
    auto* area = new QScrollArea;
    area->setObjectName("column");
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* wide = new QWidget;
    wide->setFixedSize(renders::phone.width() + 200, 3000);
    auto* online = new QPushButton(AppTranslations::tr("save"), wide);
    online->setObjectName("onlineSwitch");
    online->setGeometry(renders::phone.width() + 60, 10, 100, 30);
    // Far below the fold: reached by scrolling, not a fault.
    auto* below = new QPushButton(AppTranslations::tr("save"), wide);
    below->setObjectName("belowTheFold");
    below->setGeometry(10, 2500, 100, 30);
    area->setWidget(wide);
    column->addWidget(area);
    // A list whose cards are wider than the list.
    QStandardItemModel names;
    for (const char* n : {"Bissap glacé", "Mangue séchée"}) {
        auto* item = new QStandardItem(QString::fromUtf8(n));
        item->setSizeHint(QSize(renders::phone.width() + 100, 40));
        names.appendRow(item);
    }
    auto* list = new QListView;
    list->setObjectName("cards");
    list->setModel(&names);
    column->addWidget(list);
    window.show();
    settlePosted();
    const auto f = renders::controlsOutside(&window);
    QStringList where;
    for (const renders::Finding& x : f) where << x.where;
    EXPECT_TRUE(where.join(' ').contains("#onlineSwitch")) << renders::report(f);
    EXPECT_TRUE(where.join(' ').contains("#cards")) << renders::report(f);
    EXPECT_FALSE(where.join(' ').contains("#belowTheFold")) << renders::report(f);

    // Brought back inside, nothing is left to report.
    wide->setFixedWidth(renders::phone.width() - 100);
    online->move(10, 10);
    for (int r = 0; r < names.rowCount(); ++r) names.item(r)->setSizeHint(QSize(120, 40));
    list->doItemsLayout();
    settlePosted();
    EXPECT_EQ(renders::controlsOutsideOf(&window), "");
}

TEST_F(RenderCheck, OnlyTheAppBarsTitleMayBeCutAndOnlyWithItsWholeInItsTooltip) {
    struct Case {
        const char* name;
        const char* parent;
        bool tooltip;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"appBarTitle", "appBar", true, false},
        {"appBarTitle", "appBar", false, true},   // the whole title nowhere to read
        {"appBarTitle", "header", true, true},    // a title of the body
        {"cardTitle", "appBar", true, true},      // another label of the bar
    };
    for (const Case& c : cases) {
        RenderPage p;
        auto* bar = p.plant(new QWidget, QString::fromLatin1(c.parent));
        auto* row = new QVBoxLayout(bar);
        auto* title = new QLabel;
        title->setObjectName(QString::fromLatin1(c.name));
        row->addWidget(title);
        title->setText(title->fontMetrics().elidedText(kLong, Qt::ElideRight, 80));
        if (c.tooltip) title->setToolTip(kLong);
        const auto f = p.shown(renders::phone);
        const std::string what = std::string(c.name) + " in " + c.parent + (c.tooltip ? " with" : " without") + " tooltip";
        ASSERT_EQ(f.size(), c.reported ? 1 : 0) << what << renders::report(f);
        if (c.reported) {
            EXPECT_EQ(f[0].problem, "elided") << what;
        }
    }
}

// A page drawn with Qt's own PDF writer, the planted texts placed by hand.
QByteArray pdfWith(const std::function<void(QPainter&, const QRect&)>& draw) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter w(&out);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    draw(p, QRect(0, 0, w.width(), w.height()));
    p.end();
    return out.data();
}

TEST_F(RenderCheck, APagesRawKeyMissingSectionAndTextOffThePaperAreReported) {
    const QByteArray clean = pdfWith([](QPainter& p, const QRect&) {
        p.drawText(QPoint(60, 80), AppTranslations::tr("movement_details"));
        p.drawText(QPoint(60, 110), QStringLiteral("Riz parfumé 2 -5 -3"));
    });
    const auto none = renders::checkPage(clean, 1, {AppTranslations::tr("movement_details"), "Riz parfumé"});
    EXPECT_TRUE(none.isEmpty()) << renders::report(none);

    const QByteArray faulty = pdfWith([](QPainter& p, const QRect& page) {
        p.drawText(QPoint(60, 80), QStringLiteral("summary_by_shop"));
        p.drawText(QPoint(page.width() - 40, 200), QStringLiteral("Boutique Kaloum"));
    });
    const auto f = renders::checkPage(faulty, 1, {AppTranslations::tr("movement_details")});
    QStringList problems;
    for (const auto& x : f) problems << x.problem;
    EXPECT_TRUE(problems.contains("missing")) << renders::report(f);
    EXPECT_TRUE(problems.contains("raw key")) << renders::report(f);
    EXPECT_TRUE(problems.contains("off the page")) << renders::report(f);
}

}  // namespace
