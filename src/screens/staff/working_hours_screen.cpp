/*
 * Lets a user edit a week of hours held in m_week and writes it back to the place on Save. The
 * constructor copies the week and builds widgets that carry no text yet; refresh() then fills them
 * from m_week, m_error and m_saving. An edit passes a setter that checks the right to edit,
 * changes m_week and ends in changed(), which drops the old error and refreshes. The time picker
 * and the save run as coroutines, and both test a QPointer to the screen after the wait, before
 * they touch a member.
 */
#include "screens/staff/working_hours_screen.h"

#include "core/app_store.h"
#include "core/ops_catalogue.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/controls/ds_chip_grid.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/time_picker.h"
#include "kit/overlays/toast.h"
#include "screens/staff/staff_texts.h"
#include "ui/launch.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These names select a field in fieldOf(), end the object names of the time buttons and pick their
// labels, so a change here reaches all three.
const QString openKey = u"open"_s;
const QString closeKey = u"close"_s;
const QString breakStartKey = u"breakStart"_s;
const QString breakEndKey = u"breakEnd"_s;

// The pointer leads into the given day, so it holds only while that day does. An unknown name
// gives nullptr, which callers must test.
std::optional<QString>* fieldOf(DayHours& day, const QString& field)
{
    if (field == openKey)
        return &day.open;
    if (field == closeKey)
        return &day.close;
    if (field == breakStartKey)
        return &day.breakStart;
    if (field == breakEndKey)
        return &day.breakEnd;
    return nullptr;
}

std::optional<QString> valueOf(const DayHours& day, const QString& field)
{
    // fieldOf() needs a day it may change, so a const one is copied. The value is returned by copy
    // too, before the slot's day goes away. An unknown name and an unset time both come back as
    // nullopt.
    DayHours copy = day;
    std::optional<QString>* slot = fieldOf(copy, field);
    return slot ? *slot : std::nullopt;
}

} // namespace

WorkingHoursScreen::WorkingHoursScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"WorkingHoursScreen"_s);
    // The week as the place has it now, once: later synchronisations do not undo the edits.
    if (const std::optional<Salon> own = m_store.ownSalon()) {
        // The id and the week are taken together, so that Save writes to the place these hours
        // came from.
        m_placeId = own->id;
        m_week = hours::weekOf(own->schedule);
    }
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    bp.page->setBottomPadding(DS::Space::xxl);
    bp.page->addBlock(buildPresets());
    for (int d = 0; d < 7; ++d)
        bp.page->addBlock(buildDay(d));
    m_errorLine = new DSInlineError(QString());
    m_errorLine->setObjectName(u"hoursError"_s);
    bp.page->addBlock(m_errorLine);
    m_saveButton = new DSButton(QString(), DS::st::primary, [this] { save(); });
    m_saveButton->setObjectName(u"saveHours"_s);
    bp.page->addBlock(m_saveButton);
    // Must come after all the blocks are built: it uses the bar, the seven cards, the error line
    // and the button without testing for null.
    refresh();
}

QWidget* WorkingHoursScreen::buildPresets()
{
    auto* wrap = new DSChipGrid(DS::Space::s);
    wrap->setObjectName(u"presets"_s);
    QList<QWidget*> chips;
    // refresh() finds the label and the preset of a chip by its position, so this order (week,
    // all, weekend) must match the one there.
    const std::pair<hours::Preset, const char*> presets[] = {
        {hours::Preset::week, "preset:week"}, {hours::Preset::all, "preset:all"}, {hours::Preset::weekend, "preset:weekend"}};
    for (const auto& [preset, name] : presets) {
        auto* chip = new DSChip(QString(), false, [this, p = preset] { applyPreset(p); });
        chip->setObjectName(QString::fromLatin1(name));
        m_presets.append(chip);
        chips.append(chip);
    }
    wrap->setWidgets(chips);
    return wrap;
}

// The two buttons are handed back through first and second, which are references to the DayCard
// pointers, so that refresh() can reach them later.
QWidget* WorkingHoursScreen::timesRow(int day, const QString& from, const QString& to, DSButton*& first,
                                      DSButton*& second)
{
    auto* w = new QWidget;
    auto* row = ui::row(w, DS::Space::s);
    first = new DSButton(QString(), DS::st::side, [this, day, from] { pick(day, from); }, w);
    first->setObjectName(hours::dayKey(day) + u":"_s + from);
    row->addWidget(first, 1);
    auto* dash = new DSText(u"–"_s, T::body, w);
    dash->setAccessibleName(QString());
    row->addWidget(dash, 0, Qt::AlignVCenter);
    second = new DSButton(QString(), DS::st::side, [this, day, to] { pick(day, to); }, w);
    second->setObjectName(hours::dayKey(day) + u":"_s + to);
    row->addWidget(second, 1);
    return w;
}

QWidget* WorkingHoursScreen::buildDay(int day)
{
    DayCard& c = m_days[day];
    auto* body = new QWidget;
    auto* col = ui::column(body, DS::Space::s);
    c.open = new DSToggleRow(QString(), false, {}, body);
    c.open->setObjectName(hours::dayKey(day) + u":works"_s);
    col->addWidget(c.open);
    c.times = timesRow(day, openKey, closeKey, c.opens, c.closes);
    col->addWidget(c.times);
    c.breakRow = new DSToggleRow(QString(), false, {}, body);
    c.breakRow->setObjectName(hours::dayKey(day) + u":break"_s);
    col->addWidget(c.breakRow);
    c.breakTimes = timesRow(day, breakStartKey, breakEndKey, c.breakStart, c.breakEnd);
    col->addWidget(c.breakTimes);
    auto* card = new DSCard(body);
    card->setObjectName(u"day:"_s + hours::dayKey(day));
    return card;
}

bool WorkingHoursScreen::editable() const
{
    // Asked again at each call and not stored, so a right that changes while the page is open
    // counts from the next edit or refresh.
    return m_store.can(u"page"_s);
}

void WorkingHoursScreen::refresh()
{
    const bool ru = isRussian;
    const bool mayEdit = editable();
    const bool idle = !m_saving.busy();
    m_bar->setTitle(txt::hours::title(ru));
    const QString presetLabels[] = {txt::hours::week(ru), txt::hours::all(ru), txt::hours::weekend(ru)};
    for (int i = 0; i < m_presets.size(); ++i) {
        m_presets.at(i)->setLabel(presetLabels[i]);
        // Without the right the handler is an empty function, so the chip stays in view but asks
        // for nothing. The day controls below follow the same pattern.
        m_presets.at(i)->setOnTap(mayEdit ? std::function<void()>([this, i] {
            applyPreset(i == 0 ? hours::Preset::week : i == 1 ? hours::Preset::all : hours::Preset::weekend);
        })
                                          : std::function<void()>());
    }
    for (int d = 0; d < 7; ++d) {
        DayCard& c = m_days[d];
        const std::optional<DayHours>& h = m_week[size_t(d)];
        const QString name = hours::dayName(d, ru);
        c.open->setTitle(name);
        c.open->setSubtitle(h ? QString() : txt::hours::dayOff(ru));
        c.open->setValue(h.has_value());
        c.open->setOnChanged(mayEdit ? std::function<void(bool)>([this, d](bool on) { setDayOpen(d, on); })
                                     : std::function<void(bool)>());
        // A day off has no DayHours at all, so its times and its break row are hidden together.
        c.times->setVisible(h.has_value());
        c.breakRow->setVisible(h.has_value());
        c.breakRow->setTitle(txt::hours::breakTitle(ru));
        // The break title is the same in all seven cards; the day's name in front tells them apart
        // when read aloud.
        c.breakRow->setAccessibleName(name + u", "_s + txt::hours::breakTitle(ru));
        // The start alone decides whether a break counts as on, both for this switch and for the
        // row of break times below.
        c.breakRow->setValue(h && h->breakStart.has_value());
        c.breakRow->setOnChanged(mayEdit ? std::function<void(bool)>([this, d](bool on) { setBreak(d, on); })
                                         : std::function<void(bool)>());
        c.breakTimes->setVisible(h && h->breakStart.has_value());
        const std::pair<DSButton*, QString> buttons[] = {
            {c.opens, openKey}, {c.closes, closeKey}, {c.breakStart, breakStartKey}, {c.breakEnd, breakEndKey}};
        for (const auto& [button, field] : buttons) {
            const std::optional<QString> value = h ? valueOf(*h, field) : std::nullopt;
            const QString shown = value.value_or(txt::hours::noTime());
            button->setLabel(shown);
            button->setAccessibleName(name + u", "_s + txt::hours::field(ru, field) + u": "_s + shown);
            button->setOnPressed(mayEdit ? std::function<void()>([this, d, f = field] { pick(d, f); })
                                         : std::function<void()>());
        }
    }
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    m_saveButton->setLabel(txt::hours::save(ru));
    m_saveButton->setLoading(!idle);
    m_saveButton->setVisible(mayEdit);
}

void WorkingHoursScreen::changed()
{
    // Any edit hides an old error until the next save.
    m_error.reset();
    refresh();
}

void WorkingHoursScreen::applyPreset(hours::Preset preset)
{
    if (!editable())
        return;
    hours::apply(m_week, preset);
    changed();
}

void WorkingHoursScreen::setDayOpen(int day, bool open)
{
    if (!editable() || day < 0 || day > 6)
        return;
    // Switching a day off discards its times. Switching it on again starts from the standard day,
    // not from what was there before.
    m_week[size_t(day)] = open ? std::optional<DayHours>(hours::standardDay()) : std::nullopt;
    changed();
}

void WorkingHoursScreen::setBreak(int day, bool on)
{
    // A day off has no DayHours to hold a break, so the last test also guards the dereference
    // below.
    if (!editable() || day < 0 || day > 6 || !m_week[size_t(day)])
        return;
    hours::setBreak(*m_week[size_t(day)], on);
    changed();
}

void WorkingHoursScreen::setTime(int day, const QString& field, int hour, int minute)
{
    if (!editable() || day < 0 || day > 6 || !m_week[size_t(day)])
        return;
    // The new time is not compared with the day's other times here; that waits for save(). An
    // unknown field changes nothing and keeps the current error.
    if (std::optional<QString>* slot = fieldOf(*m_week[size_t(day)], field)) {
        *slot = hours::clockText(hour, minute);
        changed();
    }
}

void WorkingHoursScreen::pick(int day, QString field)
{
    // runPick() reads the day before its first wait, without a check of its own, so the day must
    // be in range and open by now.
    if (editable() && day >= 0 && day <= 6 && m_week[size_t(day)])
        runPick(day, std::move(field));
}

// The field is taken by value: the coroutine keeps its own copy while the picker is open, when a
// reference might no longer hold.
QCoro::Task<> WorkingHoursScreen::runPick(int day, QString field)
{
    const QPointer<WorkingHoursScreen> self(this);
    const std::optional<QString> current = valueOf(*m_week[size_t(day)], field);
    // A time not set yet opens the picker at 00:00.
    const int minutes = current ? hours::minutes(current) : 0;
    const QString title = hours::dayName(day, isRussian) + u", "_s + txt::hours::field(isRussian, field);
    std::optional<QTime> picked;
    try {
        // The hour is wrapped because QTime has no hour 24: 1440 minutes give 24 % 24 = 0, so
        // 00:00, while 570 give 9:30.
        picked = co_await pickTime(this, QTime(minutes / 60 % 24, minutes % 60), title);
    } catch (...) {
        // After a failure picked is still empty, so the coroutine ends below and the day keeps its
        // time.
        ui::reportCaught("WorkingHoursScreen::runPick");
    }
    if (!self || !picked)
        co_return;
    // setTime() checks the right and the day once more, as the day may have been switched off
    // while the picker was open.
    setTime(day, field, picked->hour(), picked->minute());
}

void WorkingHoursScreen::save()
{
    if (!editable() || m_saving.busy())
        return;
    // Assigned in both cases, so a week that passes the check also clears the error of an earlier
    // try.
    m_error = hours::wrongDay(m_week, isRussian);
    if (m_error) {
        refresh();
        return;
    }
    runSave();
}

QCoro::Task<> WorkingHoursScreen::runSave()
{
    const QPointer<WorkingHoursScreen> self(this);
    // The ticket is taken before refresh(), which reads busy() to show the button as loading.
    const quint64 ticket = m_saving.begin();
    refresh();
    // The JSON is made before the wait, so edits made while the save runs change m_week but not
    // what is sent.
    const QJsonObject fields{{u"schedule"_s, hours::scheduleJson(m_week)}};
    // To the place the week was taken from; the store refuses a place the user no longer has.
    const bool saved = co_await m_store.catalogueOps().saveSalonProfile(m_placeId, fields);
    // The self test must come first, since m_saving is gone once the screen is. When end() refuses
    // the ticket, the result is dropped without a message.
    if (!self || !m_saving.end(ticket))
        co_return;
    const bool ru = isRussian;
    if (saved)
        showToast(this, txt::hours::saved(ru));
    else
        m_error = txt::hours::couldNotSave(ru);
    // Not changed(), which would clear the error just set. A failed save leaves m_week as it was,
    // so the user can press Save again.
    refresh();
}
