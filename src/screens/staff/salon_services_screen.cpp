/*
 * Builds the services page once and from then on rewrites it from the store. refresh() reads the
 * place and the editing right, sets the texts and hands one list to the service rows and another
 * to the catalogue chips; both compare what they would show with what they showed last and return
 * early when nothing differs. A tapped row opens the service sheet, while a tapped chip sends the
 * place's whole list with one service appended.
 */
#include "screens/staff/salon_services_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_catalogue.h"
#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/staff/salon_services_chips.h"
#include "screens/staff/service_sheet.h"
#include "screens/staff/staff_texts.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString priceText(const Service& s, bool ru)
{
    return money(s.price) + (s.hourly ? txt::services::perHour(ru) : QString());
}

QString detailText(const Service& s, bool ru)
{
    return s.hourly ? txt::services::hourlyService(ru) : txt::services::minutes(ru, s.duration);
}

} // namespace

SalonServicesScreen::SalonServicesScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"SalonServicesScreen"_s);
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    m_page = bp.page;
    m_page->setBottomPadding(DS::Space::xxl);
    m_caption = ui::secondaryText(T::caption);
    m_page->addBlock(m_caption);
    m_servicesBox = new QWidget;
    m_servicesBox->setObjectName(u"servicesList"_s);
    m_servicesLayout = ui::column(m_servicesBox);
    m_page->addBlock(m_servicesBox);
    m_newButton = new DSButton(QString(), DS::st::primary, [this] { edit(std::nullopt); });
    m_newButton->setObjectName(u"newService"_s);
    m_newButton->setIcon(u"add"_s);
    m_page->addBlock(m_newButton);
    m_catalogBox = new QWidget;
    m_catalogBox->setObjectName(u"catalog"_s);
    auto* col = ui::column(m_catalogBox, DS::Space::s);
    m_catalogHeader = new DSText(QString(), T::headline, m_catalogBox);
    m_catalogHeader->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_catalogHeader);
    m_catalogCaption = ui::secondaryText(T::caption, m_catalogBox);
    col->addWidget(m_catalogCaption);
    m_chips = new CatalogChips(DS::Space::s, m_catalogBox);
    col->addWidget(m_chips);
    m_page->addBlock(m_catalogBox);
    // The labels above start empty and get their text here; refresh() dereferences these widgets,
    // so it has to stay last.
    refresh();
}

bool SalonServicesScreen::editable() const
{
    return m_store.can(u"services"_s);
}

void SalonServicesScreen::refresh()
{
    const bool ru = isRussian;
    const bool mayEdit = editable();
    const std::optional<Salon> own = m_store.ownSalon();
    m_bar->setTitle(txt::services::title(ru));
    m_caption->setPlain(txt::services::caption(ru));
    renderServices(own ? own->services : QList<Service>(), mayEdit);
    m_newButton->setLabel(txt::services::newService(ru));
    m_newButton->setVisible(mayEdit);
    renderCatalog(mayEdit ? m_store.catalogServicesNotInSalon() : QList<Service>(), mayEdit);
}

void SalonServicesScreen::renderServices(const QList<Service>& services, bool mayEdit)
{
    const bool ru = isRussian;
    QList<std::array<QString, 4>> rows;
    rows.reserve(services.size());
    for (const Service& s : services)
        rows.append({s.id, s.title, priceText(s, ru), detailText(s, ru)});
    // The key holds the finished texts, so a change of price or language rebuilds the rows, and
    // isDark makes a theme switch do so too. A field no row prints, such as an hourly service's
    // minimum, changes nothing here.
    if (!m_servicesShown.changed({ru, mayEdit, isDark, std::move(rows)}))
        return;
    // The rows changed: the list is made again (it holds no input).
    ui::clearLayout(m_servicesLayout);
    if (services.isEmpty()) {
        auto* empty = new DSEmpty(u"content_cut"_s, txt::services::empty(ru), txt::services::emptyText(ru));
        empty->setObjectName(u"noServices"_s);
        m_servicesLayout->addWidget(empty);
        return;
    }
    auto* group = new DSGroup;
    for (const Service& s : services) {
        auto* price = new DSText(priceText(s, ru), [] { return T::numeric(T::callout()); });
        std::function<void()> open;
        if (mayEdit)
            open = [this, id = s.id] {
                // The service is looked up by id at the tap, because a row can outlive changes
                // that its key doesn't cover; a captured copy would open the sheet with old
                // values. A service gone by then opens nothing.
                const std::optional<Salon> own = m_store.ownSalon();
                if (!own)
                    return;
                for (const Service& service : own->services) {
                    if (service.id == id)
                        edit(service);
                }
            };
        auto* row = new DSRow(u"content_cut"_s, s.title, detailText(s, ru), price, std::move(open));
        row->setObjectName(u"service:"_s + s.id);
        group->addRow(row);
    }
    m_servicesLayout->addWidget(group);
}

void SalonServicesScreen::renderCatalog(const QList<Service>& catalog, bool mayEdit)
{
    const bool ru = isRussian;
    m_catalogBox->setVisible(!catalog.isEmpty());
    m_catalogHeader->setPlain(txt::services::fromCatalog(ru));
    m_catalogCaption->setPlain(txt::services::catalogCaption(ru));
    QList<std::pair<QString, QString>> shown;
    for (const Service& s : catalog)
        shown.append({s.id, s.title});
    // Part of the key is whether the chips add, not just their titles: runAdd() flips m_adding
    // around its save, and the same chips must lose their handler and get it back.
    if (!m_catalogShown.changed({ru, mayEdit && !m_adding, std::move(shown)}))
        return;
    QList<CatalogChips::Item> items;
    items.reserve(catalog.size());
    for (const Service& s : catalog)
        items.append({s.id, s.title});
    std::function<void(const QString&)> add;
    if (mayEdit && !m_adding)
        add = [this](const QString& id) { addFromCatalog(id); };
    m_chips->setItems(items, std::move(add));
}

void SalonServicesScreen::edit(std::optional<Service> service)
{
    if (!editable())
        return;
    showServiceSheet(this, m_store, std::move(service));
}

void SalonServicesScreen::addFromCatalog(const QString& serviceId)
{
    const std::optional<Salon> own = m_store.ownSalon();
    // The list is sent whole, so a second add begun from the same own->services would lack the
    // first one's service; m_adding turns it away.
    if (!own || m_adding || !editable())
        return;
    QList<Service> services = own->services;
    // An id already in the salon or no longer in the catalogue matches nothing here, so a late tap
    // adds no duplicate.
    for (const Service& s : m_store.catalogServicesNotInSalon()) {
        if (s.id == serviceId) {
            services.append(s);
            runAdd(services);
            return;
        }
    }
}

// Takes the list by value because the caller returns at the first suspension, and its own list
// dies then.
QCoro::Task<> SalonServicesScreen::runAdd(QList<Service> services)
{
    // The page can be destroyed while the store works; the pointer is tested before a member is
    // touched again.
    const QPointer<SalonServicesScreen> self(this);
    m_adding = true;
    refresh();
    const bool done = co_await m_store.catalogueOps().setSalonServices(services);
    if (!self)
        co_return;
    // Cleared after a failure too, and before refresh(), which would otherwise leave the chips
    // without a handler.
    m_adding = false;
    refresh();
    if (!done)
        showToast(this, txt::services::couldNotSave(isRussian), ToastKind::error);
}
