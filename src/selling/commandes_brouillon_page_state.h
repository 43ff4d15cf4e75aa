#pragma once

#include "docdb/database.h"
#include "orders/commande.h"
#include "orders/commande_brouillon.h"
#include "session/boutique.h"
#include "shell/selling_entry.h"

#include <QDate>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace platform {
class HttpClient;
}

class Navigator;
class SessionUserSource;
class WriteGuardService;

// A shop's order drafts as far as the signed-in user may see them, without widgets: the search
// and day range, the loaded list, and resume, delete and the order form's print, download and
// share. Only the latest load decides what the list shows.
class CommandesBrouillonPageState : public QObject {
    Q_OBJECT
public:
    // The drafts listed are those of session's user; a resumed one goes back to selling through
    // selling.
    // clock dates a draft or an order stored without its date; http is where the shop's logo is
    // fetched for a printed draft.
    CommandesBrouillonPageState(Boutique shop, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                platform::HttpClient& http, const SessionUserSource& session, SellingEntry& selling,
                                QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const QString& search() const { return search_; }
    const std::optional<QDate>& startDay() const { return startDay_; }
    const std::optional<QDate>& endDay() const { return endDay_; }
    const std::vector<CommandeBrouillon>& drafts() const { return drafts_; }
    bool loading() const { return loading_; }

    // Each change stores its value and reloads at once.
    void setSearch(const QString& text);
    void setStartDay(const QDate& day);
    void setEndDay(const QDate& day);
    QCoro::Task<void> load();

    // "Date de début" / "Du: 13/1/2026", "Date de fin" / "Au: 13/1/2026".
    QString startLabel() const;
    QString endLabel() const;
    static QDate firstPickableDay() { return QDate(2020, 1, 1); }
    QDate endPickerFirstDay() const { return startDay_.value_or(firstPickableDay()); }

    // Day/month/year without leading zeros.
    static QString shortDate(const QDateTime& moment);
    QString moneyText(qint64 amount) const;
    static QString cashierText(const CommandeBrouillon& draft);
    // The line's own price, else its packaging's, else its product's, else 0.
    static qint64 prixUnitaire(const docdb::Map& line);
    static qint64 prixUnitaireCommande(const docdb::Map& line);
    // "Pro-Format", "Livrée", "Payée" or "Crédit (<amount>)".
    static QString commandeStatus(const Commande& order, const QString& currency);

    struct Outcome {
        bool ok = false;
        QString title;    // translated
        QString message;  // translated; empty for a silent success
    };
    // A refusal for a finalised draft, checked before anything is asked.
    static std::optional<Outcome> resumeRefusal(const CommandeBrouillon& draft);
    static std::optional<Outcome> deleteRefusal(const CommandeBrouillon& draft);
    // Makes sure of a cash session, then replaces the stack by the selling screen with the draft.
    QCoro::Task<Outcome> reprendre(Navigator& nav, CommandeBrouillon draft);
    // After the user confirmed: starts the deletion, reloads, confirms.
    QCoro::Task<Outcome> supprimer(CommandeBrouillon draft);
    QCoro::Task<Outcome> imprimer(CommandeBrouillon draft);
    QCoro::Task<Outcome> telecharger(CommandeBrouillon draft);
    QCoro::Task<Outcome> partager(CommandeBrouillon draft);
    QCoro::Task<QByteArray> generatePdfBytes(CommandeBrouillon draft);
    // The checkout for a new draft on the user's cart; a result reloads the list.
    QCoro::Task<void> createDraft(Navigator& nav);
    // The stored order the draft holds, found again by its number; none when it holds none.
    QCoro::Task<std::optional<Commande>> linkedOrder(CommandeBrouillon draft);

signals:
    void changed();
    void loadFailed(QString title, QString message);

private:
    Boutique shop_;
    docdb::Database db_;
    WriteGuardService& guard_;
    const platform::Clock& clock_;
    platform::HttpClient& http_;
    const SessionUserSource& session_;
    SellingEntry& selling_;
    QString search_;
    std::optional<QDate> startDay_, endDay_;
    std::vector<CommandeBrouillon> drafts_;
    bool loading_ = false;
    quint64 generation_ = 0;
};
