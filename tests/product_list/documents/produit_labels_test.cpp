/*
 * Prints barcode labels for one product through a recording print service, then checks the
 * recorded PDF with poppler and the product's document in the store. A test puts a product, prints
 * it with a request, and only then reads the last recorded job or the stored codes. The tests
 * cover which code is printed and when a new one is stored, the two page layouts, and the refusal
 * of a quantity out of range.
 */
#include "product_list/produit_labels.h"

#include "catalogue/catalogue_world.h"
#include "pdf/pdf_printing.h"
#include "product_list/produit_list_fixture.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

struct LabelsWorld {
    // The body runs once both members are built, so printer exists here although it is declared
    // last. The print service is global to the process; the callback given to the world sets it
    // back to null.
    LabelsWorld() {
        pdf::setPrintService(printer);
        cw.world.atEnd([] { pdf::setPrintService(nullptr); });
    }
    Boutique shop() const { return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "e1"}}}}); }
    // Builds the product from the document read back, not from the map passed in, so the object
    // and the store agree before printing.
    Produit put(const QString& id, Map extra) {
        cw.put("produits/" + id, inShop("Savon", std::move(extra)));
        return Produit::fromJson(id, cw.data("produits/" + id));
    }
    // The result tells whether a generated code was stored, not whether something was printed: a
    // typed code prints and still gives false. The spin lets background steps run before the
    // caller looks at the store.
    bool print(const Produit& p, BarcodeLabelRequest r) {
        const bool wrote = await(ProduitLabels::print(cw.session, cw.guard(), cw.db(), p, shop(), std::move(r)));
        CatalogueWorld::spin();
        return wrote;
    }
    Array stored(const QString& id) { return cw.data("produits/" + id).value(K::codeBarres).toArray(); }
    // Needs at least one recorded print. The tests are done with the reference before they print
    // again, so growth of the list does not matter to them.
    const RecordingPrintService::Printed& last() const { return printer->printed.back(); }

    CatalogueWorld cw;
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

BarcodeLabelRequest request(int quantity, bool labelFormat = true, std::optional<QString> typed = std::nullopt) {
    BarcodeLabelRequest r;
    r.quantity = quantity;
    r.isLabelFormat = labelFormat;
    r.barcode = std::move(typed);
    return r;
}

QStringList fontsOf(const QByteArray& pdf) { return QString::fromUtf8(poppler::run("pdffonts", {"-"}, pdf)).split('\n'); }

}  // namespace

TEST(ProduitLabels, TheCodePrintedAndWhatIsStored) {
    LabelsWorld w;
    const QRegularExpression generated("^[0-9a-f]{8}-[0-9a-f]{3}$");
    struct Case {
        const char* name;
        Map extra;
        std::optional<QString> typed;
        std::optional<QString> printed;  // none: a generated code
        bool stores;
    };
    const std::vector<Case> cases = {
        {"its first code", Map{{K::codeBarres, Array{Value("6111234567890"), Value("42")}}}, std::nullopt, "6111234567890", false},
        {"a typed code", Map{{K::codeBarres, Array{}}}, QStringLiteral("TYPED-1"), "TYPED-1", false},
        {"no code", Map{{K::codeBarres, Array{}}}, std::nullopt, std::nullopt, true},
        {"an empty first code", Map{{K::codeBarres, Array{Value(""), Value("42")}}}, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Produit p = w.put("p", c.extra);
        const Array before = w.stored("p");
        EXPECT_EQ(w.print(p, request(1, true, c.typed)), c.stores);
        const QString text = poppler::squeeze(poppler::text(w.last().bytes));
        if (c.printed) {
            EXPECT_TRUE(text.contains(*c.printed)) << text.toStdString();
            EXPECT_EQ(w.stored("p"), before) << "nothing stored";
        } else {
            // In the "an empty first code" case the array held "" and "42". A size of 1 shows that
            // the write replaces the array, so "42" does not stay behind the new code.
            const Array now = w.stored("p");
            ASSERT_EQ(now.size(), 1u) << "the new code alone";
            const QString code = now.front().toString();
            EXPECT_TRUE(generated.match(code).hasMatch()) << code.toStdString();
            EXPECT_TRUE(text.contains(code)) << "the stored code is the one printed";
            // Printing again finds it and generates nothing.
            EXPECT_FALSE(w.print(Produit::fromJson("p", w.cw.data("produits/p")), request(1)));
            EXPECT_EQ(w.stored("p"), now);
        }
    }
}

TEST(ProduitLabels, OneLabelAPageAndTheRoll) {
    LabelsWorld w;
    const Produit p = w.put("p", Map{{K::codeBarres, Array{Value("ABC123")}}, {K::prixVente, 2500}});
    w.print(p, request(3));
    const auto& small = w.last();
    EXPECT_EQ(small.jobName, "etiquette_Savon");
    EXPECT_TRUE(small.usePrinterSettings);
    const poppler::Info info = poppler::info(small.bytes);
    EXPECT_EQ(info.pages, 3);
    EXPECT_NEAR(info.pageSize.width(), 150, 0.5);
    EXPECT_NEAR(info.pageSize.height(), 90, 0.5);
    for (int page = 1; page <= 3; ++page) EXPECT_TRUE(poppler::pageText(small.bytes, page).contains("ABC123")) << page;
    // The code line under the bars is in the monospaced face, inside the symbol's 30 pt.
    EXPECT_TRUE(fontsOf(small.bytes).join('\n').contains("LiberationMono"));
    const auto words = poppler::words(small.bytes);
    const auto code = poppler::word(words, "ABC123");
    const auto name = poppler::word(words, "Savon");
    EXPECT_LT(code.box.bottom() - name.box.bottom(), 30 + 2 + 8) << "the code text sits inside the symbol";
    // A fifth of 30 is 6, so a height from 3.5 to 8.5 passes.
    EXPECT_NEAR(code.box.height(), 6, 2.5) << "a fifth of the symbol's height";

    BarcodeLabelRequest roll = request(3, false);
    roll.includePrix = true;
    roll.includeBoutique = true;
    // The request is taken by value, so roll stays intact here and can be printed again below with
    // another quantity.
    w.print(p, roll);
    const auto& r3 = w.last();
    EXPECT_EQ(r3.jobName, "etiquettes_Savon");
    const poppler::Info i3 = poppler::info(r3.bytes);
    EXPECT_EQ(i3.pages, 1);
    EXPECT_NEAR(i3.pageSize.width(), 215, 0.5);
    const QString text = poppler::text(r3.bytes);
    EXPECT_EQ(text.count("ABC123"), 3);
    EXPECT_EQ(text.count("Kaloum"), 3);
    // Each label after the first adds itself and one separator (10 + 1 + 10).
    roll.quantity = 2;
    w.print(p, roll);
    const double h2 = poppler::info(w.last().bytes).pageSize.height();
    roll.quantity = 1;
    w.print(p, roll);
    const double h1 = poppler::info(w.last().bytes).pageSize.height();
    // The step from two labels to three must equal the step from one to two. It must also exceed
    // the separator's 21, the rest being the label itself.
    EXPECT_NEAR(i3.pageSize.height() - h2, h2 - h1, 1);
    EXPECT_GT(h2 - h1, 21);
}

TEST(ProduitLabels, AQuantityOutsideOneToAThousandPrintsAndWritesNothing) {
    LabelsWorld w;
    // With no code on the product, a valid quantity would generate and store one. The array still
    // being empty therefore shows that the quantity is refused before any write.
    const Produit p = w.put("p", Map{{K::codeBarres, Array{}}});
    for (int n : {0, -3, 1001}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(w.print(p, request(n)));
        EXPECT_TRUE(w.printer->printed.empty());
        EXPECT_TRUE(w.stored("p").empty());
    }
}
