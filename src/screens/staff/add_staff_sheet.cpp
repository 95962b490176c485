/*
 * Runs the form that adds a staff member, from typing to the finished request. What the user
 * entered lives in the two text fields, m_chosen and m_branchId, while m_submitted and m_adding
 * hold how far sending has come. render() copies all of it to the widgets and runs after each
 * edit, each team change in the store and each step of sending, so it must be cheap and
 * repeatable. add() validates and starts runAdd(), a coroutine that waits for the store's answer
 * and then either reports the error or closes the sheet.
 */
#include "screens/staff/add_staff_sheet.h"

#include "core/app_store.h"
#include "core/ops_staff.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"
#include "ui/refresh_on.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

AddStaffSheet::AddStaffSheet(AppStore& store, BottomSheet* sheet) : QWidget(sheet), m_store(store), m_sheet(sheet)
{
    setObjectName(u"addStaffSheet"_s);
    auto* layout = ui::column(this, DS::Space::l);
    m_heading = new DSText(QString(), T::title, this);
    m_heading->setAccessibleRole(QAccessible::Heading);
    layout->addWidget(m_heading);
    m_name = new DSField(QString(), 1, this);
    m_name->setObjectName(u"staffName"_s);
    m_name->setAutofocus(true);
    // check() reads the text straight from the fields, so drawing again on each edit keeps errors
    // and the note in step with the typing.
    m_name->setOnChanged([this](const QString&) { render(); });
    layout->addWidget(m_name);
    m_phone = new DSField(QString(), 1, this);
    m_phone->setObjectName(u"staffPhone"_s);
    m_phone->setIcon(u"phone_outlined"_s);
    m_phone->setHint(u"+996"_s);
    m_phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    m_phone->setOnChanged([this](const QString&) { render(); });
    layout->addWidget(m_phone);
    m_branch = new DSPickerField<QString>(QString(), std::nullopt, {}, [this](const QString& id) {
        m_branchId = id;
        render();
    }, this);
    m_branch->setObjectName(u"staffBranch"_s);
    layout->addWidget(m_branch);
    m_servicesHeader = new DSText(QString(), T::captionBold, this);
    m_servicesHeader->setAccessibleRole(QAccessible::Heading);
    layout->addWidget(m_servicesHeader);
    m_services = new QWidget(this);
    m_servicesLayout = ui::column(m_services);
    layout->addWidget(m_services);
    m_addButton = new DSButton(QString(), DS::st::primary, [this] { add(); }, this);
    m_addButton->setObjectName(u"addStaffSend"_s);
    layout->addWidget(m_addButton);
    ui::refreshOn(m_store, this, staff::teamChanges, &AddStaffSheet::render);
    // Comes last because render() touches every widget created above; until then their texts are
    // empty.
    render();
}

// Falls back to the own salon when nothing was picked, and also when the picked branch is no
// longer among the store's branches. The result can be empty if the store has no own salon.
std::optional<Salon> AddStaffSheet::target() const
{
    if (m_branchId) {
        for (const Salon& s : m_store.branches()) {
            if (s.id == *m_branchId)
                return s;
        }
    }
    return m_store.ownSalon();
}

team::AddStaffCheck AddStaffSheet::check() const
{
    const std::optional<Account>& account = m_store.account();
    return team::addStaffCheck(m_name->text(), m_phone->text(), m_submitted, m_store.networkStaff(),
                               account ? account->phone : QString(), isRussian);
}

void AddStaffSheet::render()
{
    namespace t = txt::team;
    const bool ru = isRussian;
    m_heading->setPlain(t::newStaff(ru));
    m_sheet->setAccessibleName(m_heading->plain());
    m_name->setLabel(t::fullName(ru));
    m_phone->setLabel(t::phone(ru));
    const team::AddStaffCheck c = check();
    m_name->setError(c.nameError);
    m_phone->setError(c.phoneError);
    m_phone->setHelpText(c.note);

    const std::optional<Account>& account = m_store.account();
    const QList<Salon> branches = m_store.branches();
    // With a single branch there is nothing to choose, so the picker appears from two on, and only
    // for a director.
    const bool picksBranch = account && account->role == SalonRole::director && branches.size() >= 2;
    m_branch->setVisible(picksBranch);
    if (picksBranch) {
        QList<DSPickerField<QString>::Item> items;
        for (const Salon& s : branches)
            items.append({s.id, s.name});
        m_branch->setLabel(t::worksAt(ru));
        m_branch->setItems(items);
        const std::optional<Salon> place = target();
        // Shows the result of target(), the same place runAdd() sends, so the picker and the
        // request agree even before a choice is made.
        m_branch->setValue(place ? place->id : QString());
    }
    m_servicesHeader->setPlain(t::whichServices(ru));
    renderServices();
    m_addButton->setLabel(t::addStaff(ru));
    m_addButton->setLoading(m_adding.busy());
}

void AddStaffSheet::renderServices()
{
    // The services of the place the workspace works in, whatever branch is chosen.
    const std::optional<Salon> own = m_store.ownSalon();
    QStringList titles;
    if (own) {
        for (const Service& s : own->services)
            titles.append(s.title);
    }
    // render() also runs from a row's own callback and on each keystroke. Rebuilding only when the
    // titles differ keeps the row that is just being ticked in place.
    if (titles != m_serviceTitles) {
        m_serviceTitles = titles;
        ui::clearLayout(m_servicesLayout);
        m_checks.clear();
        for (const QString& title : titles) {
            auto* row = new DSCheckRow(title, false, [this, title](bool on) {
                // The title is what identifies a service here. The check avoids duplicates, and
                // ticking again puts it last: tick A, tick B, untick A, tick A leaves B, A.
                if (on && !m_chosen.contains(title))
                    m_chosen.append(title);
                else if (!on)
                    m_chosen.removeAll(title);
                render();
            }, m_services);
            row->setObjectName(u"service:"_s + title);
            m_servicesLayout->addWidget(row);
            m_checks.append(row);
        }
    }
    // Ticks come from m_chosen, so they survive a rebuild of the rows. m_checks and
    // m_serviceTitles are filled together and share their indexes.
    for (qsizetype i = 0; i < m_checks.size(); ++i)
        m_checks.at(i)->setValue(m_chosen.contains(m_serviceTitles.at(i)));
    m_servicesHeader->setVisible(!titles.isEmpty());
}

void AddStaffSheet::add()
{
    // Set before check(), which passes it on to the validation, so this very press can bring up
    // the field errors. It stays set, and later edits are judged the same way.
    m_submitted = true;
    const team::AddStaffCheck c = check();
    render();
    // The field errors say what is wrong.
    if (!c.valid || m_adding.busy())
        return;
    // Not awaited: a QCoro task starts at once and runs up to its first wait, so the button is
    // already loading when this returns.
    runAdd();
}

QCoro::Task<> AddStaffSheet::runAdd()
{
    // The sheet can be closed while the request is under way. After the wait, this pointer tells
    // whether the members may still be touched.
    const QPointer<AddStaffSheet> self(this);
    const quint64 ticket = m_adding.begin();
    render();
    // Copied before the wait, so the message at the end names the person who was sent, even if the
    // field has been edited since.
    const QString name = m_name->text().trimmed();
    // The phone as typed (the server reads its digits), the services in the order they were ticked.
    const std::optional<QString> error =
        co_await m_store.staffOps().addStaff(name, m_phone->text().trimmed(), m_chosen, target());
    // The order matters: `self` is tested first, because m_adding belongs to the widget that may
    // be gone. If end() turns the ticket down, this run stops without drawing or reporting.
    if (!self || !m_adding.end(ticket))
        co_return;
    // Drawn again after end(), so the button leaves its loading state whether the request
    // succeeded or not.
    render();
    const bool ru = isRussian;
    if (error) {
        // Returns without closing or clearing anything, so the user can correct the entry and
        // press Add again.
        showToast(this, team::staffErrorText(*error, ru), ToastKind::error);
        co_return;
    }
    showToast(this, txt::team::invitationSent(ru, name));
    // Closing comes last, since the message above still uses this widget as its context.
    m_sheet->done(0);
}

AddStaffSheet* showAddStaffSheet(QWidget* context, AppStore& store)
{
    return showInSheet<AddStaffSheet>(context, store);
}
