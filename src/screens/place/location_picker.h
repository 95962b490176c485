#pragma once

// Puts the place on the map: a full-page map moves under a fixed pin, and the point under the pin
// is the answer. 600 ms after the map stops (and after opening, and after "My location") the
// picker asks the store's geocoder for the point's address; an answer counts only while the point
// has not moved since. "Done" pops the page with the point and the last address found
// (place_edit::PickedLocation); back pops it with nothing.
//
//     const RouteResult r = co_await nav->pushForResult(new SalonLocationPicker(store, point));

#include "base/geo_point.h"
#include "core/geocoder.h"
#include "kit/latest.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppStore;
class ClockTimer;
class DSButton;
class DSText;
class TileMapView;
class TileSource;

class SalonLocationPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr double zoom = 17;
    static constexpr int lookUpDelayMs = 600;

    // Without a tile source the run's shared one.
    SalonLocationPicker(AppStore& store, GeoPoint start, QWidget* parent = nullptr, TileSource* tiles = nullptr);
    ~SalonLocationPicker() override;

    GeoPoint point() const { return m_point; }
    const std::optional<GeoAddress>& address() const { return m_address; }
    bool isLooking() const { return m_looking; }
    QString addressLine() const;
    TileMapView* map() const { return m_map; }

public Q_SLOTS:
    // Texts in the language in force; no I/O.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildPanel();
    void placePin();
    // The map moved by the user (a gesture or the keyboard): the point follows.
    void followMap();
    void lookUp();
    QCoro::Task<> runLookUp();
    QCoro::Task<> myLocation();
    void done();

    AppStore& m_store;
    GeoPoint m_point;
    std::optional<GeoAddress> m_address;
    bool m_looking = true;
    std::unique_ptr<ClockTimer> m_timer;
    ui::Latest m_lookUps;
    ui::Latest m_locating;

    TileMapView* m_map = nullptr;
    class PickerPin* m_pin = nullptr;
    DSButton* m_here = nullptr;
    DSText* m_hint = nullptr;
    DSText* m_line = nullptr;
    DSButton* m_done = nullptr;
};
