/*
 * Shows one staff member as a row: avatar, text lines and links in the middle, and controls on the
 * right that depend on the viewer. bind() stores the data, updates the child widgets and calls
 * place(), which positions them by hand without a Qt layout. The row's height is worked out
 * separately from the data alone, so that sum and place() must stay in step. Taps and menu choices
 * leave through the callbacks given at construction, along with the member's id; the row itself
 * changes nothing in the data.
 */
#include "screens/staff/worker_row.h"

#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/overlays/ds_menu.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"

#include <QtGui/QFontMetricsF>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int pad = DS::Space::m;
constexpr int avatarSize = 44;
constexpr int lineGap = DS::Space::xxs;
constexpr int buttonSize = DS::Height::touch;
// The text actions' own padding, so that their labels line up with the lines above.
constexpr int actionInsetX = 8;

// Has to match the height of the TextAction size hint, which place() uses for the links, or the
// last link would not fit the computed row.
int actionHeight()
{
    return lineHeight(T::caption().withWeight(QFont::DemiBold)) + 2 * 6;
}

TextStyle linkStyle()
{
    return T::caption().withWeight(QFont::DemiBold);
}

// The height of the middle column for what the row shows.
int columnHeight(const WorkerRowData& d)
{
    int h = lineHeight(T::callout()) + lineGap + lineHeight(T::caption());
    if (!d.services.isEmpty())
        h += lineGap + lineHeight(T::micro());
    if (!d.stats.isEmpty())
        h += lineGap + lineHeight(T::micro());
    if (d.form.photosLink)
        h += actionHeight();
    if (d.form.moveLink)
        h += actionHeight();
    return h;
}

} // namespace

WorkerRow::WorkerRow(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(u"workerRow"_s);
    m_avatar = new DSAvatar(QString(), avatarSize, this);
    m_avatar->setDecorative(true);
    m_name = new DSText(QString(), T::callout, this);
    m_name->setMaxLines(1);
    m_second = new DSText(QString(), T::caption, this);
    m_second->setColorFn([] { return DS::palette().inkSecondary; });
    m_second->setMaxLines(1);
    m_services = new DSText(QString(), T::micro, this);
    m_services->setColorFn([] { return DS::palette().inkSecondary; });
    m_services->setMaxLines(1);
    m_stats = new DSText(QString(), T::micro, this);
    m_stats->setColorFn([] { return DS::palette().inkSecondary; });
    m_stats->setMaxLines(1);
    // Mouse events pass through the texts to what lies beneath, so a tap on the name counts as a
    // tap on the row.
    for (DSText* t : {m_name, m_second, m_services, m_stats})
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_photosLink = new TextAction(QString(), [this] {
        // The id is read from m_data at the tap, so the link acts for the member bound at that
        // moment.
        if (m_actions.photos)
            m_actions.photos(m_data.worker.id);
    }, this);
    m_photosLink->setObjectName(u"photosLink"_s);
    m_photosLink->setStyle(linkStyle);
    m_moveLink = new TextAction(QString(), [this] { openMoveMenu(); }, this);
    m_moveLink->setObjectName(u"moveLink"_s);
    m_moveLink->setStyle(linkStyle);
    m_message = new DSIconButton(u"sms"_s, [this] {
        if (m_actions.contact)
            m_actions.contact(m_data.worker.id, false);
    }, this);
    m_message->setObjectName(u"message"_s);
    m_call = new DSIconButton(u"call"_s, [this] {
        if (m_actions.contact)
            m_actions.contact(m_data.worker.id, true);
    }, this);
    m_call->setObjectName(u"call"_s);
    for (DSIconButton* b : {m_message, m_call}) {
        b->setPlain(true);
        b->setIconColor(DS::palette().accent);
    }
    m_roleButton = new DSChip(QString(), false, [this] { openRoleMenu(); }, this);
    m_roleButton->setObjectName(u"roleButton"_s);
    m_roleButton->setIcon(u"keyboard_arrow_down"_s);
    m_more = new DSIconButton(u"more_vert"_s, [this] { openMoreMenu(); }, this);
    m_more->setObjectName(u"moreButton"_s);
    m_more->setPlain(true);
    m_badge = new DSBadge(QString(), DS::palette().accent, this);
    m_badge->setObjectName(u"roleBadge"_s);
}

// Works without a widget, so the list can ask for heights of rows that have none. The tallest of
// avatar, text column and touch button decides, with padding above and below; a short text column
// therefore never makes the row lower than its buttons need.
int WorkerRow::heightFor(const WorkerRowData& data)
{
    return 2 * pad + std::max({avatarSize, columnHeight(data), buttonSize});
}

// Replaces everything the row shows, as the widget may have held another member before. Texts and
// visibility are set ahead of place(), which reads size hints and skips hidden links.
void WorkerRow::bind(const WorkerRowData& data)
{
    const bool ru = isRussian;
    m_data = data;
    const Worker& w = m_data.worker;
    m_avatar->setName(w.name);
    m_avatar->setPhotoUrl(w.avatar.value_or(QString()));
    m_name->setPlain(w.name);
    // The accent colour marks a name that opens a page; the others keep the plain ink colour.
    m_name->setColorFn(m_data.opens ? std::function<QColor()>([] { return DS::palette().accent; })
                                    : std::function<QColor()>([] { return DS::palette().ink; }));
    m_second->setPlain(m_data.second);
    m_services->setPlain(m_data.services);
    m_services->setVisible(!m_data.services.isEmpty());
    m_stats->setPlain(m_data.stats);
    m_stats->setVisible(!m_data.stats.isEmpty());
    m_photosLink->setLabel(txt::team::workPhotos(ru) + u": "_s + QString::number(m_data.photos));
    m_photosLink->setVisible(m_data.form.photosLink);
    m_moveLink->setLabel(txt::team::moveLink(ru));
    m_moveLink->setToolTip(txt::team::moveTooltip(ru));
    m_moveLink->setVisible(m_data.form.moveLink);

    const team::RowSide side = m_data.form.side;
    m_message->setTooltip(txt::team::message(ru));
    m_call->setTooltip(txt::team::call(ru));
    // These colours are handed over as plain values, so they follow a change of theme only because
    // the row is bound again.
    m_message->setIconColor(DS::palette().accent);
    m_call->setIconColor(DS::palette().accent);
    m_message->setVisible(side == team::RowSide::contact);
    m_call->setVisible(side == team::RowSide::contact);
    const QString role = team::roleText(w.salonRole, ru);
    m_roleButton->setLabel(role);
    m_roleButton->setToolTip(txt::team::role(ru) + u": "_s + role);
    m_roleButton->setVisible(side == team::RowSide::manage);
    m_more->setTooltip(txt::team::more(ru));
    m_more->setVisible(side == team::RowSide::manage);
    m_badge->setText(role);
    m_badge->setColor(DS::palette().accent);
    m_badge->setVisible(side == team::RowSide::badge);
    // An open menu was built from the previous data, perhaps for another member, so it does not
    // outlive the new binding.
    if (m_menu)
        m_menu->close();
    place();
}

void WorkerRow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    place();
}

// Works inwards from the right edge first, since the controls there decide how much width is left
// for the texts.
void WorkerRow::place()
{
    const int w = width();
    // The right side, from the right edge.
    int right = w - pad;
    // Each call moves the right edge left by the widget's width, so the first widget placed is the
    // outermost: call sits at the edge and message to its left.
    auto putRight = [&](QWidget* widget, QSize size) {
        right -= size.width();
        widget->setGeometry(right, pad, size.width(), size.height());
    };
    const QSize button(buttonSize, buttonSize);
    switch (m_data.form.side) {
    case team::RowSide::contact:
        putRight(m_call, button);
        putRight(m_message, button);
        break;
    case team::RowSide::manage: {
        putRight(m_more, button);
        right -= DS::Space::xs;
        putRight(m_roleButton, QSize(m_roleButton->sizeHint().width(), std::max(buttonSize, m_roleButton->sizeHint().height())));
        break;
    }
    case team::RowSide::badge: {
        const QSize size = m_badge->sizeHint();
        right -= size.width();
        // Centred in the height of a touch button, so the badge sits on the same middle line as
        // the controls other rows have there. With a button height of 48 and a badge of 20, it
        // would start 14 below the padding.
        m_badge->setGeometry(right, pad + (buttonSize - size.height()) / 2, size.width(), size.height());
        break;
    }
    case team::RowSide::none:
        break;
    }
    m_avatar->setGeometry(pad, pad, avatarSize, avatarSize);
    const int x = pad + avatarSize + pad;
    // Kept at zero or above, as a very narrow row would otherwise give a negative width.
    const int textWidth = std::max(0, right - DS::Space::s - x);
    int y = pad;
    auto putLine = [&](DSText* line, const TextStyle& style) {
        const int h = lineHeight(style);
        line->setGeometry(x, y, textWidth, h);
        y += h + lineGap;
    };
    putLine(m_name, T::callout());
    putLine(m_second, T::caption());
    if (!m_data.services.isEmpty())
        putLine(m_services, T::micro());
    if (!m_data.stats.isEmpty())
        putLine(m_stats, T::micro());
    // Takes back the gap added after the last text line, because the links bring their own
    // padding.
    y -= lineGap;
    for (TextAction* link : {m_photosLink, m_moveLink}) {
        if (link->isHidden())
            continue;
        // Below the controls on the right a link may take the row's whole width.
        const int room = (y >= pad + buttonSize ? w - pad - x : textWidth) + actionInsetX;
        const QSize size = link->sizeHint();
        link->setGeometry(x - actionInsetX, y, std::min(size.width(), room), size.height());
        y += size.height();
    }
}

// Keeps one menu open per row: the earlier one is closed before the new one is remembered. The
// menu deletes itself on closing, so none pile up under the row.
void WorkerRow::popup(DSMenu* menu)
{
    if (m_menu)
        m_menu->close();
    m_menu = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup();
}

void WorkerRow::openRoleMenu()
{
    const bool ru = isRussian;
    // The handler below keeps this copy and the id, so the chosen index refers to the list that
    // was shown even if the row is bound again meanwhile.
    const QList<SalonRole> roles = m_data.form.roles;
    QList<DSPickerEntry> entries;
    for (SalonRole r : roles)
        entries.append({team::roleText(r, ru), r == m_data.worker.salonRole ? u"check"_s : QString()});
    auto* menu = new DSMenu(entries, txt::team::role(ru), m_roleButton);
    menu->setObjectName(u"roleMenu"_s);
    const QString id = m_data.worker.id;
    connect(menu, &DSPickerPopup::chosen, this, [this, menu, roles, id](int index) {
        // Closed before the action runs, as the action may refresh the list and bind this row
        // anew.
        menu->close();
        if (index >= 0 && index < roles.size() && m_actions.role)
            m_actions.role(id, roles.at(index));
    });
    popup(menu);
}

void WorkerRow::openMoreMenu()
{
    const bool ru = isRussian;
    // The handler tells the entries apart by position, 0 for access and 1 for removal, so a new or
    // moved entry needs its index changed there too.
    const QList<DSPickerEntry> entries{{txt::team::toggleAccess(ru), u"lock_outlined"_s},
                                       {txt::team::removeStaff(ru), u"person_remove"_s}};
    auto* menu = new DSMenu(entries, txt::team::more(ru), m_more);
    menu->setObjectName(u"moreMenu"_s);
    const QString id = m_data.worker.id;
    connect(menu, &DSPickerPopup::chosen, this, [this, menu, id](int index) {
        menu->close();
        if (index == 0 && m_actions.toggleAccess)
            m_actions.toggleAccess(id);
        else if (index == 1 && m_actions.remove)
            m_actions.remove(id);
    });
    popup(menu);
}

void WorkerRow::openMoveMenu()
{
    // Entries carry only the branch names; the id to move to comes from this copy at the same
    // index, so two branches with equal names are still told apart.
    const QList<Salon> targets = m_data.moveTargets;
    QList<DSPickerEntry> entries;
    for (const Salon& s : targets)
        entries.append({s.name, QString()});
    auto* menu = new DSMenu(entries, txt::team::moveTooltip(isRussian), m_moveLink);
    menu->setObjectName(u"moveMenu"_s);
    const QString id = m_data.worker.id;
    connect(menu, &DSPickerPopup::chosen, this, [this, menu, targets, id](int index) {
        menu->close();
        if (index >= 0 && index < targets.size() && m_actions.move)
            m_actions.move(id, targets.at(index).id);
    });
    popup(menu);
}
