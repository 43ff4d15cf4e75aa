#pragma once

#include "catalogue/categorie.h"
#include "ledger/ledger_batch.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "stock/entrepot.h"
#include "stock_control/inventaire_scan_line.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class InventaireNewProductState;
namespace platform {
class WaitLatch;
}

// The scan sheet of one shop: the location counted, the codes of the wedge reader and of manual
// entry (cleaned, checked, handled one at a time), the dialogs each code opens, the counted lines
// and the save through the scanned commit. Every dialog is a question held here that the view
// shows and answers; while one is open, arriving codes are dropped.
class InventaireScanSheetState : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kUnreadableQuietMs = 1500;
    enum class Dialog { none, quantity, unknown, manual, newProduct };
    enum class UnknownAnswer { ignore, attach, create };

    struct QuantityQuestion {
        QString nom;
        qint64 stock = 0;  // at the location
        std::optional<qint64> initial;
        QString error;
    };

    // committer: the scanned commit's, its own through the write guard when none is given.
    InventaireScanSheetState(StockControlSources sources, Boutique shop, std::optional<LedgerCommitter> committer = std::nullopt,
                             QObject* parent = nullptr);
    ~InventaireScanSheetState() override;

    const Boutique& shop() const { return shop_; }

    // ---- Location
    const std::vector<Entrepot>& entrepots() const { return entrepots_; }
    bool entrepotsLoaded() const { return entrepotsLoaded_; }
    bool onEntrepot() const { return locationType_ == EmplacementStock::entrepotType; }
    const std::optional<QString>& entrepotId() const { return entrepotId_; }
    // A warehouse only once one of the list is chosen; the shop floor otherwise.
    EmplacementStock emplacement() const;
    // Each re-reads the lines' quantities at the new place; a read of an earlier place is dropped.
    void chooseRayon();
    void chooseEntrepotChip();
    void chooseEntrepot(const QString& id);

    // ---- Codes
    // A run of the wedge reader, or a manual entry's answer.
    void enqueue(const QString& raw);
    const QStringList& queue() const { return queue_; }
    bool paused() const { return paused_; }
    bool saving() const { return saving_; }
    bool draining() const { return draining_; }
    // Opens the manual entry; the codes waiting are kept.
    void enterManually();
    void answerManual(const std::optional<QString>& code);

    // ---- Dialogs
    Dialog dialog() const { return dialog_; }
    // Raised at every question, so a view tells a new question from the one it shows.
    int questionSerial() const { return questionSerial_; }
    const std::optional<QuantityQuestion>& quantityQuestion() const { return quantity_; }
    // The field's text: a whole number of 0 or more closes the dialog with it; anything else
    // keeps it open with "inventory_scan_qty_invalid".
    bool submitQuantity(const QString& text);
    void cancelQuantity();
    const QString& unknownCode() const { return unknownCode_; }
    // Both change a product, which the shared server lets only product editors do.
    bool canAttach() const;
    bool canCreate() const;
    void answerUnknown(UnknownAnswer answer);
    InventaireNewProductState* newProduct() const;

    // ---- Attaching an unknown code to the next product scanned
    const std::optional<QString>& pendingAttachCode() const { return pendingAttach_; }
    void cancelAttach();

    // ---- Feedback banner
    const QString& feedback() const { return feedback_; }
    bool feedbackIsError() const { return feedbackIsError_; }

    // ---- Lines, newest or last edited first
    const std::vector<InventaireScanLine>& lines() const { return lines_; }
    void increment(int row);
    void decrement(int row);  // not below 0
    void editLine(int row);
    void removeLine(int row);
    qint64 totalQuantite() const;
    // The categories the lines' products embed, one per id, in line order.
    std::vector<Categorie> sessionCategories() const;

    const QString& note() const { return note_; }
    void setNote(const QString& note) { note_ = note; }
    // The lines, the place and the note in one scanned commit; a refusal shows in the banner
    // and keeps everything.
    void save();

signals:
    void changed();
    void linesChanged();
    void dialogChanged();
    void feedbackChanged();
    void saved();

private:
    QCoro::Task<void> loadEntrepots();
    QCoro::Task<void> refreshStocks();
    QCoro::Task<void> loadStock(QString produitId);
    void startDrain();
    QCoro::Task<void> drain();
    QCoro::Task<void> dispatch(QString code);
    int findLocal(const QString& code) const;
    int rowOf(const QString& produitId) const;
    QCoro::Task<std::optional<Produit>> lookup(QString code);
    // produit: as just read, or as a line holds it.
    QCoro::Task<void> upsertWithQuantity(Produit produit, QStringList attach);
    QCoro::Task<void> editLineQuantity(QString produitId);
    QCoro::Task<std::optional<qint64>> askQuantity(qint64 stock, QString nom, std::optional<qint64> initial);
    QCoro::Task<void> askUnknown(QString code);
    QCoro::Task<void> completeAttach(QString code);
    QCoro::Task<void> createFromBarcode(QString code);
    QCoro::Task<void> saveTask();
    // Shows the question and waits for its answer; false when the sheet went meanwhile.
    QCoro::Task<bool> waitForAnswer(Dialog dialog);
    void answer();
    void closeDialog();
    void noteUnreadable();
    void setFeedback(const QString& text, bool isError = false);
    void clearFeedback();
    void showCounted(const QString& nom, qint64 quantite);

    StockControlSources s_;
    Boutique shop_;
    std::optional<LedgerCommitter> committer_;
    std::vector<InventaireScanLine> lines_;
    QStringList queue_;
    std::vector<Entrepot> entrepots_;
    bool entrepotsLoaded_ = false;
    QString locationType_ = EmplacementStock::rayonType;
    std::optional<QString> entrepotId_;
    std::optional<QString> pendingAttach_;
    QString feedback_;
    bool feedbackIsError_ = false;
    bool saving_ = false;
    bool draining_ = false;
    bool paused_ = false;
    int stockGeneration_ = 0;
    std::optional<qint64> lastUnreadableAt_;
    QString note_;

    Dialog dialog_ = Dialog::none;
    int questionSerial_ = 0;
    std::optional<QuantityQuestion> quantity_;
    std::optional<qint64> quantityAnswer_;
    QString unknownCode_;
    UnknownAnswer unknownAnswer_ = UnknownAnswer::ignore;
    std::optional<QString> manualAnswer_;
    QPointer<InventaireNewProductState> newProduct_;
    std::shared_ptr<platform::WaitLatch> latch_;
    // Work still running after the sheet went sees false and touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
