#pragma once

// The way to a place through an outside app: the map and taxi apps with their links (the app's own
// link first, then a web link), the 2 × 2 button grid of the place page and the route sheet.

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <array>

class BottomSheet;
struct MapSettings;

class MapApp {
public:
    enum Kind { twoGis, yandexMaps, googleMaps, yandexTaxi };

    constexpr MapApp(Kind kind) : m_kind(kind) {}
    constexpr Kind kind() const { return m_kind; }
    constexpr bool operator==(const MapApp&) const = default;

    // Every app, in the order the buttons and the sheet show them.
    static constexpr std::array<Kind, 4> all{twoGis, yandexMaps, googleMaps, yandexTaxi};

    // The app's own link, then its web link, for a route to the point. Coordinates are written
    // with exactly six decimals (42.874600); 2GIS puts the longitude first. A host setting that is
    // not a host name drops its link.
    QList<QUrl> urls(double latitude, double longitude) const;
    QList<QUrl> urls(double latitude, double longitude, const MapSettings& settings) const;

    // Tries the links in order and stops at the first the platform opens. An app link is tried
    // only when its scheme has a handler on this desktop; a link that fails is skipped; when none
    // opens nothing more happens. Never throws.
    QCoro::Task<> open(double latitude, double longitude) const;

    // "2ГИС", "Яндекс" / "Yandex", "Google", "Такси" / "Taxi".
    QString buttonLabel(bool russian) const;
    // "2ГИС", "Яндекс Карты" / "Yandex Maps", "Google Карты" / "Google Maps", "Такси (Яндекс Go)" /
    // "Taxi (Yandex Go)".
    QString sheetTitle(bool russian) const;
    // The taxi icon for the taxi, the map icon for the others.
    QString icon() const;
    // "twoGis", "yandexMaps", "googleMaps", "yandexTaxi".
    QString name() const;

private:
    Kind m_kind;
};

// Four outlined buttons in two columns, in app order; a tap opens that app's route to the point.
class RouteButtons : public QWidget {
    Q_OBJECT
public:
    RouteButtons(double latitude, double longitude, bool russian, QWidget* parent = nullptr);

private:
    double m_latitude;
    double m_longitude;
};

// Opens the "Как добраться" / "Get there" sheet over the window of `context` and returns at once
// (the sheet, or nullptr without a window). A tap on a row closes the sheet, then opens that app.
BottomSheet* showRouteSheet(QWidget* context, bool russian, double latitude, double longitude);
