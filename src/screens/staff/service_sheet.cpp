/*
 * Edits one service in a bottom sheet, or a new one when none is given. The constructor copies the
 * service's values into members and fields once; after that render() works out labels, errors,
 * enabled states and handlers, and runs again after a title edit, the hourly switch, a stepper
 * press or an announced store change. Saving and removing share m_busy, so neither starts while
 * the other runs, and both close the sheet when the store accepts.
 */
#include "screens/staff/service_sheet.h"

#include "core/app_store.h"
#include "core/ops_catalogue.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/staff/digit_field.h"
#include "screens/staff/services_logic.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"
#include "ui/refresh_on.h"

#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

ServiceSheet::ServiceSheet(AppStore& store, std::optional<Service> service, BottomSheet* sheet)
    : QWidget(sheet), m_store(store), m_service(std::move(service)), m_sheet(sheet)
{
    setObjectName(u"serviceSheet"_s);
    // For a new service the header's defaults stay: a duration of 60 minutes, a minimum of 60 and
    // a step of 30.
    if (m_service) {
        m_duration = m_service->duration;
        m_minimum = m_service->minMinutes;
        m_step = m_service->stepMinutes;
        m_hourly = m_service->hourly;
    }
    auto* layout = ui::column(this, DS::Space::l);
    m_heading = new DSText(QString(), T::title, this);
    m_heading->setAccessibleRole(QAccessible::Heading);
    layout->addWidget(m_heading);
    m_title = new DSField(QString(), 1, this);
    m_title->setObjectName(u"serviceTitle"_s);
    m_title->setText(m_service ? m_service->title : QString());
    // render() touches every widget of the sheet, so the handler is attached after the initial
    // text is set; a call at this point would meet the widgets below still null.
    m_title->setOnChanged([this](const QString&) { render(); });
    layout->addWidget(m_title);
    m_hourlyRow = new DSToggleRow(QString(), m_hourly, {}, this);
    m_hourlyRow->setObjectName(u"serviceHourly"_s);
    layout->addWidget(m_hourlyRow);
    m_durationStepper = new DSStepperField(QString(), QString(), QString(), QString(), {}, {}, this);
    m_durationStepper->setObjectName(u"serviceDuration"_s);
    layout->addWidget(m_durationStepper);
    m_stepStepper = new DSStepperField(QString(), QString(), QString(), QString(), {}, {}, this);
    m_stepStepper->setObjectName(u"serviceStep"_s);
    layout->addWidget(m_stepStepper);
    m_max = new DSField(QString(), 1, this);
    m_max->setObjectName(u"serviceMax"_s);
    m_max->setOptional(true);
    keepDigits(m_max, services::maxDigits);
    // No maximum leaves the field empty, and an empty field is saved as null, so opening and
    // saving keeps it unset.
    if (m_service && m_service->maxMinutes)
        m_max->setText(QString::number(*m_service->maxMinutes));
    layout->addWidget(m_max);
    m_price = new DSField(QString(), 1, this);
    m_price->setObjectName(u"servicePrice"_s);
    m_price->setOptional(true);
    m_price->setHint(u"2000"_s);
    keepDigits(m_price, services::maxDigits);
    if (m_service)
        m_price->setText(QString::number(m_service->price));
    layout->addWidget(m_price);
    m_saveButton = new DSButton(QString(), DS::st::primary, [this] { save(); }, this);
    m_saveButton->setObjectName(u"serviceSave"_s);
    layout->addWidget(m_saveButton);
    m_removeButton = new DSButton(QString(), DS::st::secondaryDestructive, [this] { removeFromSalon(); }, this);
    m_removeButton->setObjectName(u"serviceRemove"_s);
    m_removeButton->setIcon(u"remove_circle_outline"_s);
    layout->addWidget(m_removeButton);
    // A store change redraws the sheet but doesn't reload the service, so unsaved input survives
    // it.
    ui::refreshOn(m_store, this, staff::servicesChanges, &ServiceSheet::render);
    render();
}

bool ServiceSheet::editable() const
{
    return m_store.can(u"services"_s);
}

void ServiceSheet::render()
{
    namespace t = txt::services;
    const bool ru = isRussian;
    const bool mayEdit = editable();
    const bool idle = !m_busy.busy();
    m_heading->setPlain(m_service ? t::service(ru) : t::newService(ru));
    m_sheet->setAccessibleName(m_heading->plain());
    m_title->setLabel(t::titleField(ru));
    m_title->setHint(t::titleHint(ru));
    // The error waits for the first press of Save; from then on the title's handler shows or
    // clears it with each edit.
    m_title->setError(m_submitted && m_title->text().trimmed().isEmpty() ? t::enterTitle(ru) : QString());
    m_title->setEnabled(mayEdit);
    m_hourlyRow->setTitle(t::hourly(ru));
    m_hourlyRow->setSubtitle(t::hourlySubtitle(ru));
    m_hourlyRow->setValue(m_hourly);
    m_hourlyRow->setOnChanged(mayEdit ? std::function<void(bool)>([this](bool on) {
        m_hourly = on;
        render();
    })
                                      : std::function<void(bool)>());

    // Binds a stepper to one of the members. The handlers keep a reference to `value` beyond this
    // call, so it has to be an int that lives as long as the sheet, never a local. At 15 of 300
    // the minus handler is empty and the text for plus reads 30 minutes; pressing plus renders
    // again, and the new binding offers both directions.
    auto bindStepper = [&](DSStepperField* stepper, const QString& label, int& value, int largest) {
        const services::Stepper s = services::stepper(value, largest);
        stepper->setLabel(label);
        stepper->setValueTexts(t::minutes(ru, value), t::minutes(ru, value + services::stepMinutes),
                               t::minutes(ru, value - services::stepMinutes));
        stepper->setOnDecrease(mayEdit && s.canDecrease ? std::function<void()>([this, &value] {
            value -= services::stepMinutes;
            render();
        })
                                                        : std::function<void()>());
        stepper->setOnIncrease(mayEdit && s.canIncrease ? std::function<void()>([this, &value] {
            value += services::stepMinutes;
            render();
        })
                                                        : std::function<void()>());
    };
    if (m_hourly)
        bindStepper(m_durationStepper, t::minimum(ru), m_minimum, services::longestDuration);
    else
        bindStepper(m_durationStepper, t::duration(ru), m_duration, services::longestDuration);
    bindStepper(m_stepStepper, t::step(ru), m_step, services::longestStep);
    m_stepStepper->setVisible(m_hourly);
    m_max->setLabel(t::maximum(ru));
    m_max->setVisible(m_hourly);
    m_max->setEnabled(mayEdit);
    m_price->setLabel(t::price(ru, m_hourly));
    m_price->setEnabled(mayEdit);
    m_saveButton->setLabel(t::save(ru));
    m_saveButton->setLoading(m_busy.busy());
    m_saveButton->setVisible(mayEdit);
    m_removeButton->setLabel(t::removeFromSalon(ru));
    m_removeButton->setVisible(mayEdit && m_service.has_value());
    // While a save or removal runs the handler is taken away; the render() after it puts the
    // handler back.
    m_removeButton->setOnPressed(idle ? std::function<void()>([this] { removeFromSalon(); }) : std::function<void()>());
}

void ServiceSheet::save()
{
    m_submitted = true;
    // Rendered before the checks, so that a blank title shows its error even though nothing is
    // sent.
    render();
    if (!editable() || m_title->text().trimmed().isEmpty() || m_busy.busy())
        return;
    runSave();
}

QCoro::Task<> ServiceSheet::runSave()
{
    const QPointer<ServiceSheet> self(this);
    const quint64 ticket = m_busy.begin();
    render();
    // The draft is filled before the wait, so edits made while saving reach neither this save nor
    // the title in its toast.
    ServiceDraft draft;
    if (m_service)
        draft.id = m_service->id;
    draft.title = m_title->text().trimmed();
    draft.duration = m_duration;
    draft.price = services::numberOf(m_price->text());
    draft.rental = services::rentalFields(m_hourly, m_minimum, m_step, m_max->text());
    const bool saved = co_await m_store.catalogueOps().saveSalonService(draft);
    // `self` is tested first, since m_busy is gone with a deleted sheet. The ticket is ended
    // before render(), which would otherwise still show the button loading.
    if (!self || !m_busy.end(ticket))
        co_return;
    render();
    const bool ru = isRussian;
    if (!saved) {
        showToast(this, txt::services::couldNotSave(ru), ToastKind::error);
        co_return;
    }
    showToast(this, txt::services::saved(ru, draft.title));
    // Closed last, as the toast still takes this widget; a failed save has returned above with the
    // input in place.
    m_sheet->done(0);
}

void ServiceSheet::removeFromSalon()
{
    // runRemove() reads m_service without a test, so a new service has to be stopped here.
    if (editable() && m_service && !m_busy.busy())
        runRemove();
}

QCoro::Task<> ServiceSheet::runRemove()
{
    const QPointer<ServiceSheet> self(this);
    const quint64 ticket = m_busy.begin();
    render();
    const QString id = m_service->id;
    const QString title = m_service->title;
    QList<Service> kept;
    // Built from the store's present list, not from one remembered at opening, so changes made to
    // other services meanwhile are kept. Removing b from a, b, c sends a, c; an id already gone
    // sends the list unchanged.
    if (const std::optional<Salon> own = m_store.ownSalon()) {
        for (const Service& s : own->services) {
            if (s.id != id)
                kept.append(s);
        }
    }
    // Without a place there is nothing to remove it from (and the store refuses).
    const bool removed = co_await m_store.catalogueOps().setSalonServices(kept);
    if (!self || !m_busy.end(ticket))
        co_return;
    render();
    const bool ru = isRussian;
    if (!removed) {
        showToast(this, txt::services::couldNotSave(ru), ToastKind::error);
        co_return;
    }
    showToast(this, txt::services::removed(ru, title), ToastKind::info);
    m_sheet->done(0);
}

ServiceSheet* showServiceSheet(QWidget* context, AppStore& store, std::optional<Service> service)
{
    return showInSheet<ServiceSheet>(context, store, std::move(service));
}
