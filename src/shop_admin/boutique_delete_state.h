#pragma once

#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class BoutiqueAdminService;

// The shop deletion dialog without its widgets: the phrase typed exactly (spaces around it
// aside), the password as typed, and the deletion through the shop service, which checks the
// right and the password before anything goes.
class BoutiqueDeleteState : public QObject {
    Q_OBJECT
public:
    // phrase: the confirmation phrase in the current language, fixed for the dialog's life.
    BoutiqueDeleteState(BoutiqueAdminService& admin, Boutique shop, QString phrase, QObject* parent = nullptr);

    const Boutique& shop() const { return shop_; }
    const QString& phrase() const { return phrase_; }
    const QString& typedPhrase() const { return typed_; }
    const QString& password() const { return password_; }
    bool busy() const { return busy_; }
    // A translation key, empty when none.
    const QString& errorKey() const { return error_; }

    bool phraseMatches() const;
    bool canDelete() const { return phraseMatches() && !password_.isEmpty() && !busy_; }

    // Each change clears the error.
    void setTypedPhrase(const QString& text);
    void setPassword(const QString& text);

    // True once the shop is deleted; otherwise the error says why and the texts stay.
    QCoro::Task<bool> confirm();

    static inline const QString phraseMismatch = QStringLiteral("phrase_mismatch");

signals:
    void changed();

private:
    BoutiqueAdminService& admin_;
    Boutique shop_;
    QString phrase_;
    QString typed_;
    QString password_;
    QString error_;
    bool busy_ = false;
};
