#pragma once

#include "docdb/value.h"
#include "meta/meta_facebook_page_info_result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

class Boutique;
class MetaFunctionsCaller;
class SocialCommerceSettings;
class SocialCommerceSettingsService;

// What Facebook says of the shop's connected page, asked of the back end (which holds the
// tokens), and the stored page name kept in step with the page's own.
class MetaFacebookPageService {
public:
    MetaFacebookPageService(MetaFunctionsCaller& caller, SocialCommerceSettingsService& settings);

    // A failed read of the settings propagates; every later failure is a result.
    QCoro::Task<MetaFacebookPageInfoResult> fetchPageInfo(Boutique boutique);

    static MetaFacebookPageInfo parsePageInfo(const docdb::Map& response, const QString& pageId, const SocialCommerceSettings& settings);
    // An integer as it is, any other value by its text as a whole number; none otherwise.
    static std::optional<qint64> asInt(const docdb::Value& value);
    // "error" → "message" of a JSON body, none for anything else.
    static std::optional<QString> parseApiError(const QByteArray& body);
    // Trimmed; none when blank, longer than 180 characters or mentioning an exception.
    static std::optional<QString> friendlyGraphError(const std::optional<QString>& text);
    // The back end or Facebook out of reach, by the error's kind or its text.
    static bool isNetworkError(const std::exception& error);

private:
    MetaFunctionsCaller& caller_;
    SocialCommerceSettingsService& settings_;
};
