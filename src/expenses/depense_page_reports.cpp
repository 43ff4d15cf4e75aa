/*
 * Offers the page's printable reports and runs the chosen one from its data to the printer or the
 * share sheet. printReport waits for the lists a report names, freezes the page's state in a
 * DepenseReportContext, then builds the document and hands it to FileHandleApi. An archive offers
 * only the cash statement, and printReport enforces that again for callers that bypass the
 * options.
 */
#include "expenses/depense_page_state.h"
#include "errors/what_of.h"
#include "expenses/expenses_log.h"
#include "foundation/touch_input.h"

#include "expenses/etat_caisse_report.h"
#include "expenses/rentabilite_report.h"
#include "pdf/file_handle_api.h"

std::vector<DepensePageState::PrintOption> DepensePageState::printOptions() const {
    std::vector<PrintOption> options{
        {Report::etatCaisse, false, QStringLiteral("print"), QStringLiteral("Imprimer l'état"),
         QStringLiteral("Imprimer directement le rapport")},
        {Report::etatCaisse, true, QStringLiteral("share"), QStringLiteral("Partager l'état"), QStringLiteral("Partager le rapport PDF")}};
    if (archiveMode()) return options;
    options.push_back({Report::rentabilite, false, QStringLiteral("trending_up"), QStringLiteral("Rapport de rentabilité"),
                       QStringLiteral("Analyse des bénéfices par catégorie et produit")});
    options.push_back({Report::rentabilite, true, QStringLiteral("share"), QStringLiteral("Partager rapport de rentabilité"),
                       QStringLiteral("Partager le rapport d'analyse PDF")});
    return options;
}

DepenseReportContext DepensePageState::reportContext() const {
    DepenseReportContext c;
    c.shop = shop_;
    c.dateRange = dateRange_;
    c.filters = filters_;
    c.utilisateurs = users_;
    c.types = types_;
    c.categories = categories_;
    c.produits = produits_;
    // The till's total belongs to the live shop, so an archive's report carries 0 instead of a
    // live balance.
    c.totalCaisse = archiveMode() ? 0 : figures_->totalCaisse();
    c.generatedAt = device_.now();
    c.archive = archiveMode();
    return c;
}

QString DepensePageState::reportFailureMessage(Report report) {
    return report == Report::etatCaisse ? QStringLiteral("Une erreur est survenue lors de la génération du rapport.")
                                        : QStringLiteral("Une erreur est survenue lors de la génération du rapport d'analyse.");
}

QCoro::Task<bool> DepensePageState::printReport(QPointer<DepensePageState> self, Report report, bool share) {
    if (!self) co_return false;
    // The archive has no live orders to set against its movements.
    if (report == Report::rentabilite && self->archiveMode()) co_return false;
    // loadCategories returns at once when another call is already reading, so awaiting it is not
    // enough: the loop gives up one turn at a time until that read ends. A failed read ends the
    // wait too, and the report goes on with an empty list.
    if (!self->archiveMode()) {
        // Both reports name the categories, which may still be on their way.
        co_await loadCategories(self);
        while (self && !self->categoriesLoaded_ && self->categoriesLoading_) co_await NextTurn{};
        if (!self) co_return false;
    }
    if (report == Report::rentabilite) {
        // The catalogue may still be on its way.
        co_await loadProduits(self);
        while (self && !self->produitsLoaded_ && self->produitsLoading_) co_await NextTurn{};
        // The page can be destroyed during any of these turns, so self is tested again before the
        // context is taken from it.
        if (!self) co_return false;
    }
    // Taken once, after the waits: a filter or period changed while the report is being built does
    // not reach it.
    const DepenseReportContext context = self->reportContext();
    const docdb::Database db = self->device_.db;
    WriteGuardService& guard = self->device_.guard;
    try {
        if (report == Report::etatCaisse) {
            // Stays empty for the live page. An archive without rows gives an empty vector inside
            // the optional, so the builder can still tell it from a live page.
            std::optional<std::vector<Depense>> archived;
            if (self->archiveMode()) archived = self->archived_;
            EtatCaisseReport::Built built = co_await EtatCaisseReport::build(db, guard, context, std::move(archived));
            co_await FileHandleApi::printDocument(built.name, std::move(built.document), share);
        } else {
            RentabiliteReport::Built built = co_await RentabiliteReport::build(db, guard, self->clock(), context);
            co_await FileHandleApi::printDocument(built.name, std::move(built.document), share);
        }
    } catch (...) {
        qCWarning(lcExpenses) << "the expenses report not printed:" << dorvik::whatOf(std::current_exception());
        co_return false;
    }
    co_return true;
}
