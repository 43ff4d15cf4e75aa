#pragma once

#include "expenses_fixture.h"

#include "expenses/depense_report_context.h"
#include "foundation/money.h"
#include "support/pdf_page_check.h"
#include "support/poppler.h"
#include "support/render_dir.h"

#include <QImage>

// The reports' period (5 March 2026), a context as the screen hands it, movements stored on
// that day, and the reading back of a rendered page.
class DepenseReportTest : public ExpensesTest {
protected:
    static inline const QDate kDay{2026, 3, 5};
    QDateTime at(int hour, int minute = 0) const { return QDateTime(kDay, QTime(hour, minute)); }

    DepenseReportContext context() const {
        DepenseReportContext c;
        c.shop = shop;
        c.shop.adresse = QStringLiteral("Madina, Conakry");
        c.dateRange = {at(0), at(23, 59)};
        c.generatedAt = at(18, 30);
        c.utilisateurs = {awa};
        return c;
    }
    QString money(qint64 v) const { return Money::moneyFormat(docdb::Value(v), shop.devise); }

    // An entry of the day; extra overrides or adds fields.
    docdb::Map movement(qint64 montant, bool expense, const docdb::Map& extra = {}, const QString& source = "Caisse") const {
        docdb::Map m = entry(montant, source, expense, "Achat", at(9));
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    void store(const QString& id, const docdb::Map& m) { await(world.db().collection("depenses").doc(id).set(m)); }
    static docdb::Map type(const QString& id, const QString& nom) {
        return docdb::Map{{"id", id}, {"nom", nom}, {"boutique", docdb::Map{{"id", "B1"}}}};
    }
    static docdb::Array ids(const QStringList& list) {
        docdb::Array a;
        for (const QString& id : list) a.push_back(docdb::Value(docdb::Map{{"id", id}}));
        return a;
    }
    static docdb::Array names(const QStringList& list) {
        docdb::Array a;
        for (const QString& n : list) a.push_back(docdb::Value(docdb::Map{{"nom", n}}));
        return a;
    }

    static QString text(const QByteArray& pdf) { return poppler::squeeze(poppler::text(pdf)); }
    // The page rendered at 72 dpi (one pixel a point), kept for a look.
    static QImage page(const QByteArray& pdf, const QString& name, int number = 1) {
        const QStringList pngs = poppler::toPng(pdf, renders::renderDir(QStringLiteral("expenses")) + QLatin1Char('/') + name, 72);
        return number <= pngs.size() ? QImage(pngs[number - 1]) : QImage();
    }
    // Whether the box holds ink close to the colour.
    static bool inked(const QImage& img, const QRectF& box, const QColor& colour) {
        for (int x = int(box.left()); x <= int(box.right()) + 1; ++x)
            for (int y = int(box.top()); y <= int(box.bottom()) + 1; ++y) {
                const QColor c = img.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                    std::abs(c.blue() - colour.blue()) < 40)
                    return true;
            }
        return false;
    }
    // The first word after label on its line.
    static poppler::Word valueAfter(const QList<poppler::Word>& words, const QString& label) {
        const poppler::Word l = poppler::word(words, label);
        poppler::Word best;
        for (const poppler::Word& w : words)
            if (w.page == l.page && std::abs(w.box.center().y() - l.box.center().y()) < 4 && w.box.left() > l.box.right() + 20 &&
                (best.text.isEmpty() || w.box.left() < best.box.left()))
                best = w;
        return best;
    }
};
