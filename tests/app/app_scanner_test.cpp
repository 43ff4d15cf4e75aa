// The application's wiring gives the screens that take reader scans one keyboard-wedge filter.

#include "app/app_routes.h"
#include "app/app_test_context.h"
#include "catalogue/catalogue_routes.h"
#include "catalogue/produit_editor_args.h"
#include "catalogue/editor/ui/produit_editor_page.h"
#include "foundation/navigator.h"
#include "session/boutique.h"
#include "support/session_world.h"
#include "ui/route_table.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets the route build its page without any move taking place.
class NoNavigator : public Navigator {
public:
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override {}
};

// Keys as a reader sends them: into whatever has the focus, with no pause (the fake clock stands).
void readerTypes(QWidget& page, const QString& code) {
    auto press = [&page](Qt::Key key, const QString& text) {
        // Looked up for each key, so the run follows the focus if it moves midway; with nothing
        // focused the page itself receives the key.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &page;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent delivers at once and passes through the application's event filters, so each
        // key is dealt with before the next is sent.
        QApplication::sendEvent(to, &down);
    };
    // Digits share their code with Qt's key values: '4' is 0x34, as is Qt::Key_4. Lowercase
    // letters would not match, since Qt::Key_A is the code of 'A'.
    for (const QChar c : code) press(Qt::Key(c.unicode()), QString(c));
    press(Qt::Key_Return, QStringLiteral("\r"));
}

}  // namespace

TEST(AppScanner, AReaderRunIntoAFocusedFieldOfTheWiredEditorBecomesABarcode) {
    TestWorld world;
    useSession(world);
    AppTestParts parts{deviceOf(world)};
    // Held to the end of the test, because the page built below works with the wiring's objects;
    // the page is declared later and so is destroyed first.
    const auto wiring = registerAppRoutes(appContextForTests(parts, *world.reach));
    NoNavigator nav;
    const Boutique shop = Boutique::fromJson(
        "b1", docdb::Map{{"nom", "Boutique Kaloum"}, {"entreprise", docdb::Map{{"id", "e1"}}},
                         {"type_activite", "Commerce générale"}, {"devise", "GNF"}});
    std::unique_ptr<QWidget> built(
        RouteTable::build(ProduitEditorArgs::route, ProduitEditorArgs{shop}.toMap(), nav));
    auto* page = dynamic_cast<ProduitEditorPage*>(built.get());
    ASSERT_TRUE(page);
    page->resize(1280, 800);
    page->show();
    // Focus only takes effect in the active window. Without this the keys could go to the page
    // instead of the name field, and the empty-field check at the end would prove nothing.
    QApplication::setActiveWindow(page);
    auto* name = page->findChild<QLineEdit*>("nom");
    ASSERT_TRUE(name);
    name->setFocus();
    QApplication::processEvents();

    readerTypes(*page, "4006381333931");
    EXPECT_TRUE(waitUntil([&] { return page->state().barcodes().codes().size() == 1; }, "the scanned barcode"));
    EXPECT_EQ(page->state().barcodes().codes(), QStringList{"4006381333931"});
    EXPECT_TRUE(name->text().isEmpty());  // the run's digits do not stay in the field
}
