/*
 * Supplies a signed-in owner of enterprise E1 and a segment service reading the test database, so
 * that tests can store customers and orders and ask which customers fall into a segment. The put
 * helpers wait for each write, so a segment query made afterwards sees the data. Order ages are
 * taken from the fake clock at the moment of the call, so a test that moves the clock must do so
 * before it stores its orders.
 */
#pragma once

#include "docdb/value.h"
#include "session/session_user_source.h"
#include "social/social_client_segment_service.h"
#include "social_fixture.h"

// The social fixture with the owner as session user and helpers that store customers and
// orders of shop B1.
class SocialCampaignFixture : public SocialFixture {
protected:
    SocialCampaignFixture() : session(owner()), segments(session, world.db(), world.guard(), world.clock) {}

    static Utilisateur owner() {
        Utilisateur u;
        u.id = QStringLiteral("owner");
        u.nom = QStringLiteral("Owner");
        u.entreprise = docdb::Map{{"id", "E1"}};
        return u;
    }
    void putClient(const QString& id, const QString& nom, const docdb::Value& telephone, const QString& boutique = QStringLiteral("B1"),
                   const QString& adresse = QString()) {
        docdb::Map m{{"nom", nom}, {"telephone", telephone}, {"boutique", docdb::Map{{"id", boutique}}}};
        if (!adresse.isEmpty()) m.insert("adresse", adresse);
        await(world.db().doc("clients/" + id).set(m));
    }
    // An order of B1 for the customer, placed `ago` milliseconds before the clock's now.
    void putOrder(const QString& id, const docdb::Value& client, const docdb::Value& date, bool proFormat = false, bool trashed = false) {
        // A null client or date leaves the field out of the document altogether, which is how a
        // test stores an order without a customer.
        docdb::Map m{{"boutique", docdb::Map{{"id", "B1"}}}, {"pro_format", proFormat}, {"trashed", trashed}};
        if (!client.isNull()) m.insert("client", client);
        if (!date.isNull()) m.insert("date_commande", date);
        await(world.db().doc("commandes/" + id).set(m));
    }
    docdb::Value agoMs(qint64 ms) { return docdb::Value(docdb::Timestamp::fromMillis(world.clock.nowMs() - ms)); }
    static docdb::Value clientRef(const QString& id) { return docdb::Value(docdb::Map{{"id", id}}); }
    static constexpr qint64 kHour = 60 * 60 * 1000;
    static constexpr qint64 kDay = 24 * kHour;

    // The ids are sorted alphabetically, so comparisons show who is in a segment but not the order
    // the service returned.
    QStringList segmentIds(SocialClientSegment s) {
        QStringList ids;
        for (const Customer& c : await(segments.getSegment(shop(), s))) ids << c.id;
        ids.sort();
        return ids;
    }

    // Must stay declared before segments: members are initialised in declaration order, and
    // segments is constructed from session.
    FixedSessionUserSource session;
    SocialClientSegmentService segments;
};
