#pragma once

// The services the place offers, with their durations and prices: the rows open a service in its
// sheet, "New service" opens an empty one, and the catalogue's services of the place's industry
// that it lacks are added with one tap. Without the services right the page only shows.
//
//     auto* w = new SalonServicesScreen(store);   // refresh() on catalogue and rights changes

#include "core/salon.h"
#include "kit/memo.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <tuple>
#include <utility>

class AppStore;
class CatalogChips;
class DSAppBar;
class DSButton;
class DSPage;
class DSText;
class QVBoxLayout;

class SalonServicesScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalonServicesScreen(AppStore& store, QWidget* parent = nullptr);

    DSAppBar* appBar() const { return m_bar; }
    // Whether the user may change the services.
    bool editable() const;
    // Opens the sheet for a service of the place (none: a new service).
    void edit(std::optional<Service> service);
    // Adds a catalogue service to the place's list.
    void addFromCatalog(const QString& serviceId);

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    void renderServices(const QList<Service>& services, bool editable);
    void renderCatalog(const QList<Service>& catalog, bool editable);
    QCoro::Task<> runAdd(QList<Service> services);

    AppStore& m_store;
    DSAppBar* m_bar = nullptr;
    DSPage* m_page = nullptr;
    DSText* m_caption = nullptr;
    QWidget* m_servicesBox = nullptr;
    QVBoxLayout* m_servicesLayout = nullptr;
    // The language, editability, theme and each row's id, title, price and detail.
    ui::Memo<std::tuple<bool, bool, bool, QList<std::array<QString, 4>>>> m_servicesShown;
    DSButton* m_newButton = nullptr;
    QWidget* m_catalogBox = nullptr;
    DSText* m_catalogHeader = nullptr;
    DSText* m_catalogCaption = nullptr;
    CatalogChips* m_chips = nullptr;
    // The language, whether chips add, and each chip's id and title.
    ui::Memo<std::tuple<bool, bool, QList<std::pair<QString, QString>>>> m_catalogShown;
    bool m_adding = false;
};
