// The real-estate kit: the occupancy bar, the gauge and the alert badges by their rules, the app
// bar's height, the form sheet's dismissals, the table's width, and the pieces on screen.
#include "foundation/navigator.h"
#include "real_estate/ui/immo_crud_sheet.h"
#include "real_estate/ui/immobilier_theme.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts the calls to back(), which is how a form sheet reports that it was dismissed.
struct KitNav : Navigator {
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
    int backs = 0;
};

// The smallest sheet that can be built: titles and a route, no fields, so the dismissal test
// exercises the base class alone.
class KitSheet : public ImmoCrudSheet {
public:
    explicit KitSheet(Navigator& nav)
        : ImmoCrudSheet(nav, QStringLiteral("kitSheet"), QStringLiteral("home"), QStringLiteral("Nouveau bien"),
                        QStringLiteral("Caractéristiques")) {}
};

class ImmobilierKitTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    static void showAt(QWidget& w, QSize size) {
        w.resize(size);
        w.show();
        QApplication::setActiveWindow(&w);
        settlePosted();
    }
};

// Three tables of cases, each row holding an input and the look it must give. The expected colours
// come from the theme, so a change of palette does not break the test, but a change of rule does.
TEST_F(ImmobilierKitTest, OccupancyGaugeAndPriorityFollowTheirRules) {
    const Theme::FigureColours& c = Theme::figureColours();
    const struct {
        int occupied, total;
        const char* text;
        // The rate is rounded for the text: 7 of 9 is 77.8 and reads 78 %. 78 % still has the low
        // colour and 80 % has the good one. A total of 0 reads 0 % instead of dividing by zero.
        QColor colour;
    } bars[] = {{0, 0, "0 / 0 (0 %)", c.lowRate}, {4, 5, "4 / 5 (80 %)", c.goodRate}, {7, 9, "7 / 9 (78 %)", c.lowRate},
                {3, 4, "3 / 4 (75 %)", c.lowRate}};
    for (const auto& b : bars) {
        ImmoOccupancyBar bar(b.occupied, b.total);
        EXPECT_EQ(bar.text(), QString::fromLatin1(b.text));
        EXPECT_EQ(bar.colour(), b.colour) << b.text;
    }
    EXPECT_EQ(ImmobilierTheme::occupancyRatio(0, 0), 0.0);

    const struct {
        double rate;
        double fraction;
        const char* text;
    } gauges[] = {{100, 1, "100 %"}, {120, 1, "100 %"}, {-5, 0, "0 %"}, {75, 0.75, "75 %"}, {66.666, 0.66666, "66,7 %"}};
    for (const auto& g : gauges) {
        ImmoOccupationGauge gauge(g.rate, 200);
        EXPECT_NEAR(gauge.fraction(), g.fraction, 1e-9) << g.rate;
        EXPECT_EQ(gauge.text(), QString::fromLatin1(g.text)) << g.rate;
        // The width given to the constructor sets the size: 200 wide gives 124 high, whatever the
        // rate.
        EXPECT_EQ(gauge.sizeHint(), QSize(200, 124));
    }

    const struct {
        const char* level;
        const char* badge;
        QColor colour;
    } priorities[] = {{"high", "Urgent", c.urgent}, {"medium", "Priorité", c.lowRate}, {"low", "Info", c.notice}, {"", "Info", c.notice}};
    for (const auto& p : priorities) {
        const ImmobilierTheme::Priority look = ImmobilierTheme::priority(QString::fromLatin1(p.level));
        EXPECT_EQ(look.badge, QString::fromUtf8(p.badge)) << p.level;
        EXPECT_EQ(look.colour, p.colour) << p.level;
        // The tile is given the level, not the badge, and must come to the same text as the
        // theme's rule.
        ImmoAlertTile tile(QStringLiteral("Loyer en retard"), QStringLiteral("Appt 2A"), QString::fromLatin1(p.level), {});
        EXPECT_EQ(tile.badge(), QString::fromUtf8(p.badge));
    }
}

TEST_F(ImmobilierKitTest, TheAppBarIsFiftySixHighPlusItsStrip) {
    KitNav nav;
    ImmoAppBar plain(nav, QStringLiteral("Biens"));
    EXPECT_EQ(plain.sizeHint().height(), 56);
    EXPECT_EQ(plain.subtitleLabel(), nullptr);
    // alignment() also holds the vertical flag, so the horizontal one is masked out before the
    // comparison.
    EXPECT_EQ(plain.titleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    auto* strip = new QWidget;
    strip->setFixedHeight(48);
    ImmoAppBar withStrip(nav, QStringLiteral("Paiements"), QStringLiteral("Boutique Kaloum"), {}, strip);
    // 56 for the bar and 48 for the strip. The subtitle adds no height of its own.
    EXPECT_EQ(withStrip.sizeHint().height(), 104);
    ASSERT_NE(withStrip.subtitleLabel(), nullptr);
    showAt(withStrip, QSize(390, 104));
    // The title stands in the middle of the bar, whatever the back arrow takes on the left.
    const QRect title = withStrip.titleLabel()->geometry();
    // Half of 390 is 195, and the title's centre may stand up to 30 away from it.
    EXPECT_NEAR(title.center().x(), withStrip.width() / 2, 30);
}

TEST_F(ImmobilierKitTest, AFormSheetDismissedByATapOutsideOrItsCloseGivesNoAnswer) {
    KitNav nav;
    KitSheet sheet(nav);
    showAt(sheet, QSize(1280, 800));
    // 92 % of the window under the veil.
    QWidget* panel = sheet.findChild<QWidget*>(QStringLiteral("formSheet"));
    ASSERT_TRUE(panel);
    // 0.92 times 800 is 736, which leaves 64 for the veil. Even shared equally above and below,
    // that is 32 on top, so the press at y 20 falls outside the panel and the one at y 400 inside
    // it.
    EXPECT_EQ(panel->height(), 736);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(640, 20), QPointF(640, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the sheet and handled before the call returns, so the count can be read on
    // the next line.
    QApplication::sendEvent(&sheet, &press);
    EXPECT_EQ(nav.backs, 1);
    // Inside the sheet nothing closes.
    QMouseEvent inside(QEvent::MouseButtonPress, QPointF(640, 400), QPointF(640, 400), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &inside);
    EXPECT_EQ(nav.backs, 1);
}

TEST_F(ImmobilierKitTest, TheTableIsNeverNarrowerThanNineHundredSixty) {
    // The width offered and the width expected: at 700 the table keeps 960 and scrolls sideways,
    // at 1400 it fills the space.
    for (const auto& [available, expected] : {std::pair{700, 960}, std::pair{1400, 1400}}) {
        QWidget host;
        auto* v = new QVBoxLayout(&host);
        v->setContentsMargins(0, 0, 0, 0);
        auto* rows = new QListView;
        QWidget* table = ImmoKit::adaptiveList(QStringLiteral("kitTable"), {{QStringLiteral("Référence"), 2}, {QStringLiteral("Montant"), 1}},
                                               true, rows);
        v->addWidget(table);
        showAt(host, QSize(available, 500));
        QWidget* card = host.findChild<QWidget*>(QStringLiteral("kitTable"));
        ASSERT_TRUE(card);
        QScrollArea* sideways = host.findChild<QScrollArea*>();
        ASSERT_TRUE(sideways);
        const int width = sideways->widget() ? sideways->widget()->width() : card->width();
        // The table's side margins may or may not be part of the measured width, so anything from
        // the expected width down to two margins less is accepted.
        EXPECT_GE(width, expected - 2 * ListPageViews::kTableMargin) << available;
        EXPECT_LE(width, expected) << available;
        // A horizontal bar with a maximum above 0 has somewhere to scroll; that must be so at 700
        // and not at 1400.
        EXPECT_EQ(sideways->horizontalScrollBar()->maximum() > 0, available < 960) << available;
    }
}

TEST_F(ImmobilierKitTest, ThePiecesRenderWholeAtDesktopAndPhoneWidths) {
    for (const QSize size : {renders::desktop, renders::phone}) {
        // Declared before the page, so it is destroyed after the app bar that was given it.
        KitNav nav;
        QWidget page;
        page.setObjectName(QStringLiteral("kitPage"));
        auto* v = new QVBoxLayout(&page);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new ImmoAppBar(nav, QStringLiteral("Immobilier"), QStringLiteral("Boutique Kaloum")));
        auto* body = new QVBoxLayout;
        body->setContentsMargins(16, 16, 16, 16);
        body->setSpacing(10);
        // The last argument is true on the phone size only, so the two passes cover both forms of
        // the header.
        body->addWidget(new ImmoHeroHeader(QStringLiteral("Résidence Kaloum"), QStringLiteral("12 appartements"), nullptr, size.width() < 600));
        body->addWidget(new ImmoMetricCard(QStringLiteral("REVENUS DU MOIS"), QStringLiteral("1 250 000 GNF"), QStringLiteral("payments"),
                                           Theme::brand));
        body->addWidget(new ImmoOccupancyBar(3, 4));
        body->addWidget(new ImmoOccupationGauge(66.666, 180), 0, Qt::AlignHCenter);
        body->addWidget(new ImmoAlertTile(QStringLiteral("Loyer en retard"), QStringLiteral("Appt 2A · 3 jours de retard"),
                                          QStringLiteral("high"), {}));
        body->addWidget(new ImmoAlertTile(QStringLiteral("Contrat bientôt expiré"), QStringLiteral("CTR2025000003"), QStringLiteral("low"), {}));
        // Takes up the height left over, so the pieces keep their own height at the top instead of
        // being stretched.
        body->addStretch(1);
        v->addLayout(body, 1);
        showAt(page, size);
        page.repaint();
        EXPECT_TRUE(page.grab().save(renders::renderDir("real_estate") + QStringLiteral("/kit_%1.png").arg(size.width())));
        // findingsIn() returns its findings as text, and an empty text means none. The first list
        // holds the texts that must be on the page, the second the object names.
        EXPECT_EQ(renders::findingsIn(&page, {{"Immobilier", "Boutique Kaloum", "Résidence Kaloum", "1 250 000 GNF", "Occupation",
                                               "3 / 4 (75 %)", "Urgent", "Info", "Loyer en retard"},
                                              {"immoOccupationGauge", "immoOccupancyBar"},
                                              {}}),
                  "")
            << size.width();
    }
}

}  // namespace
