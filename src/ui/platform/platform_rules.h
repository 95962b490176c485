#pragma once

// Pure rules of the platform services, shared by the plug-ins and their tests.

#include <QtCore/QByteArrayView>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace platform_rules {

// Well-formed UTF-8: no stray or overlong sequences, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// The id of the installed desktop entry (ulvo.desktop): the window's desktop file name, and the
// name the position service knows the app by.
inline constexpr QLatin1StringView desktopId{"ulvo"};

// The longest incoming link accepted, in bytes.
inline constexpr qsizetype maxLinkBytes = 2048;

// An incoming link, or none when it is not one of ours: "ulvo://salon/<id>[/...]" or a web link
// "https://<host>/.../s/<id>[/...]" (the store takes the web form from the app's own site only).
// Refused: more than maxLinkBytes, not UTF-8, control characters, a decoded path holding a
// control, format (bidi included) or line-separating character or a space, user info, any other
// scheme or ulvo host, and a path segment that is empty after decoding, "." or "..", or holds a
// slash or backslash.
std::optional<QUrl> incomingLink(QByteArrayView raw);

// The first size and place of the window: the wanted size (logical pixels) cut to the screen's
// available area, centred in it. An empty area leaves the wanted size at the origin.
QRect fittedWindow(const QSize& wanted, const QRect& available);

// Outside links: web links always; tel, sms, mailto and the map and taxi apps' schemes only with a
// registered handler; nothing else.
enum class SchemeKind { web, needsHandler, refused };
SchemeKind schemeKind(const QString& scheme);
bool mayOpen(const QUrl& url, const std::function<bool(const QString& scheme)>& hasHandler);

// The desktop's default handler of "x-scheme-handler/<scheme>" from the mimeapps.list and
// mimeinfo.cache files in the given folders (config folders first, then the data folders'
// "applications"), the first file that names one winning. An entry counts only when its .desktop
// file exists in one of the data folders' "applications". Empty: none.
QString schemeHandler(const QString& scheme, const QStringList& configDirs, const QStringList& dataDirs);
// The XDG folders of this session (XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS).
QStringList xdgConfigDirs();
QStringList xdgDataDirs();

// The desktop portal's settings. Values arrive wrapped in one or more D-Bus variants.
QVariant unwrapPortalValue(const QVariant& value);
// "org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 (no preference) or anything else
// none.
std::optional<bool> darkFromColorScheme(const QVariant& value);
// "org.gnome.desktop.interface" "enable-animations": reduce motion when false; none when not a
// boolean.
std::optional<bool> reduceMotionFromEnableAnimations(const QVariant& value);
// The choices in force: the portal's answer, else the palette's lightness (dark below the middle).
bool systemDark(std::optional<bool> portal, int windowLightness);
// ULVO_REDUCE_MOTION "1" or "0" overrides the desktop; false when neither knows.
bool reduceMotion(const QByteArray& env, std::optional<bool> portal);

} // namespace platform_rules
