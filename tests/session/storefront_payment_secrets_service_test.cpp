#include "session/storefront_payment_secrets_service.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Records each call; refuses with refusal when it is set.
struct SecretsRecordingCallables : CallableFunctions {
    QCoro::Task<Map> call(QString name, Map payload) override {
        calls.emplace_back(name, payload);
        // The call is recorded before the refusal, so a refused request still appears in calls.
        if (refusal) throw CallableError(*refusal, QStringLiteral("refused"));
        co_return Map{{"ignored", true}};
    }
    std::vector<std::pair<QString, Map>> calls;
    std::optional<QString> refusal;
};

}  // namespace

TEST(StorefrontPaymentSecrets, ThePairGoesAsTypedAndBothBlankClearIt) {
    struct Case {
        QString id, secret;
        bool clear;
    };
    // Blanks count only for the clear flag: "  " with " " sets it, yet both texts are sent
    // untrimmed. One filled half is enough to keep it false.
    for (const Case& c : {Case{"  ", " ", true}, Case{"", "", true}, Case{" id-a ", " s3cret ", false}, Case{"id-a", "", false},
                          Case{"", "s3cret", false}}) {
        SecretsRecordingCallables callables;
        await(StorefrontPaymentSecretsService::saveDjomySecrets(callables, "b1", c.id, c.secret));
        ASSERT_EQ(callables.calls.size(), 1u);
        EXPECT_EQ(callables.calls[0].first, "saveStorefrontPaymentSecrets");
        const Map& sent = callables.calls[0].second;
        EXPECT_EQ(sent.keys(), (QStringList{"boutiqueId", "djomyClientId", "djomyClientSecret", "clear"}));
        EXPECT_EQ(sent, (Map{{"boutiqueId", "b1"}, {"djomyClientId", c.id}, {"djomyClientSecret", c.secret}, {"clear", c.clear}}))
            << c.id.toStdString() << "/" << c.secret.toStdString();
    }
    SecretsRecordingCallables refusing;
    refusing.refusal = QStringLiteral("permission-denied");
    EXPECT_THROW(await(StorefrontPaymentSecretsService::saveDjomySecrets(refusing, "b1", "id", "secret")), CallableError);
}
