#pragma once

// Every local storage key of the app, with the part of the store that owns it.

#include <QtCore/QLatin1StringView>
#include <QtCore/QString>

namespace Keys {

using namespace Qt::StringLiterals;

// Preferences.
inline constexpr QLatin1StringView account = "ulvo.account"_L1;               // session: account JSON without the token
inline constexpr QLatin1StringView accountServer = "ulvo.accountServer"_L1;   // session: the API origin the account was saved at
inline constexpr QLatin1StringView profile = "ulvo.profile"_L1;               // session: this profile's random name in the key store
inline constexpr QLatin1StringView language = "ulvo.language"_L1;             // settings: "ru" or "en"
inline constexpr QLatin1StringView theme = "ulvo.theme"_L1;                   // settings: "system", "light", "dark"
inline constexpr QLatin1StringView favorites = "ulvo.favorites"_L1;           // settings: list of place ids
inline constexpr QLatin1StringView stateCache = "ulvo.stateCache"_L1;         // sync: the last state reply
inline constexpr QLatin1StringView pendingBookings = "ulvo.pendingBookings"_L1; // queues: JSON list
inline constexpr QLatin1StringView pendingActions = "ulvo.pendingActions"_L1; // queues: JSON list
inline constexpr QLatin1StringView pendingOwner = "ulvo.pendingOwner"_L1;     // queues: phone digits of the account whose queues outlived a forced sign-out
inline constexpr QLatin1StringView sentMessages = "ulvo.sentMessages"_L1;     // queues: JSON list of text messages known to have reached the server lately
inline constexpr QLatin1StringView chatDrafts = "ulvo.chatDrafts"_L1;         // chats: JSON object of drafts
inline constexpr QLatin1StringView branch = "ulvo.branch"_L1;                 // places: id of the chosen branch
inline constexpr QLatin1StringView requestsSeen = "ulvo.requests.seen"_L1;    // requests: list of ids
inline constexpr QLatin1StringView requestsSnoozedUntil = "ulvo.requests.snoozedUntil"_L1; // requests: ms since epoch
inline constexpr QLatin1StringView noticesSeenPrefix = "ulvo.notices.seen."_L1; // notices: + phone digits
inline constexpr QLatin1StringView apiBase = "ulvo.apiBase"_L1;               // the API base address (a setting)
inline constexpr QLatin1StringView stateDeadlineMs = "ulvo.stateDeadlineMs"_L1;     // the state call's overall deadline in ms (a setting)
inline constexpr QLatin1StringView requestDeadlineMs = "ulvo.requestDeadlineMs"_L1; // every other call's overall deadline in ms (a setting)
inline constexpr QLatin1StringView stateCapBytes = "ulvo.stateCapBytes"_L1;   // the most bytes a state reply may have (a setting)
inline constexpr QLatin1StringView siteBase = "ulvo.siteBase"_L1;             // the public web site's address (a setting)
inline constexpr QLatin1StringView geocoderBase = "ulvo.geocoderBase"_L1;     // the geocoding service's address (a setting)
inline constexpr QLatin1StringView whatsappPrefix = "ulvo.whatsappPrefix"_L1;   // the place editor: WhatsApp's click-to-chat address (a setting)
inline constexpr QLatin1StringView instagramPrefix = "ulvo.instagramPrefix"_L1; // the place editor: an Instagram profile's address (a setting)
inline constexpr QLatin1StringView telegramPrefix = "ulvo.telegramPrefix"_L1;   // the place editor: a Telegram link's address (a setting)
inline constexpr QLatin1StringView devDebugCodes = "ulvo.dev.debugCodes"_L1;  // developer setting: 1 passes the server's debug codes on

// Secure key store: "ulvo.token|<API origin>|<profile>" holds the bearer token of one profile at one
// server (tokenEntry). Older versions kept one "ulvo.token" for all; each profile takes it over
// once.
inline constexpr QLatin1StringView token = "ulvo.token"_L1;                   // session: older versions' one entry

inline QString tokenEntry(const QString& origin, const QString& profile)
{
    return QString(token) + u'|' + origin + u'|' + profile;
}

} // namespace Keys
