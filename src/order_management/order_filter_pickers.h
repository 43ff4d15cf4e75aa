#pragma once

#include "catalogue/produit_search_list.h"
#include "orders/user_search_field_state.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WriteGuardService;

// The choices of the order filters' customer, cashier and product pickers and the texts they
// show. A shop may hold 100,000 products: a list is read only when its picker first takes the
// focus (or the filter sheet first opens), once, keeping only what a suggestion shows, and
// decoded off the UI thread. The texts outlive the sheet, so a reopened sheet shows the choices.
class OrderFilterPickers : public QObject {
    Q_OBJECT
public:
    enum class Kind { client, caissier, produit };
    struct Choice {
        QString id;
        QString label;
    };
    static constexpr int kMaxSuggestions = 50;

    // user: the signed-in user, appended to the cashiers when he is bound to no shop; session:
    // whose rights the customer search acts with (none: nobody's).
    OrderFilterPickers(Boutique shop, docdb::Database db, WriteGuardService& guard,
                       std::function<std::optional<Utilisateur>()> user, const SessionUserSource* session,
                       QObject* parent = nullptr);
    ~OrderFilterPickers() override;

    void ensureLoaded(Kind kind);
    bool loaded(Kind kind) const;
    // How many reads of the list were started: at most one per screen.
    int reads(Kind kind) const { return reads_[int(kind)]; }

    // The loaded items whose name holds the text, case aside, in the list's order; none while
    // the list is not loaded.
    std::vector<Choice> suggestions(Kind kind, const QString& text);

    QString text(Kind kind) const { return texts_[int(kind)]; }
    void setText(Kind kind, const QString& text);
    void clearTexts();

signals:
    void listLoaded(OrderFilterPickers::Kind kind);
    void textChanged(OrderFilterPickers::Kind kind);

private:
    QCoro::Task<void> loadProduits();
    QCoro::Task<void> loadCaissiers();

    Boutique shop_;
    docdb::Database db_;
    WriteGuardService& guard_;
    std::function<std::optional<Utilisateur>()> user_;
    FixedSessionUserSource nobody_;
    UserSearchFieldState clients_;
    ProduitSearchList produits_;
    bool produitsLoaded_ = false;
    struct Caissier {
        Choice choice;
        QString nom;  // lower-cased
    };
    std::vector<Caissier> caissiers_;
    bool caissiersLoaded_ = false;
    int reads_[3] = {0, 0, 0};
    QString texts_[3];
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
