/*
 * Draws the current branch's name as one line of text that turns into a menu button once the store
 * lists two or more branches. refresh() copies the name and that yes-or-no into m_label and
 * m_switches, and sizing, painting and tapping all work from these copies, so the widget changes
 * only when refresh() is called. A choice in the menu goes to the store as switchBranch() and is
 * not written to the label here.
 */
#include "screens/schedule/branch_switcher.h"

#include "core/app_store.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/overlays/ds_menu.h"
#include "screens/schedule/schedule_texts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int arrowSize = 18;

} // namespace

BranchSwitcher::BranchSwitcher(AppStore& store, QWidget* parent) : DSPressable(parent), m_store(store)
{
    setObjectName(u"branchSwitcher"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void BranchSwitcher::refresh()
{
    const auto own = m_store.ownSalon();
    const QString label = own ? own->name : txt::schedule::mySalon(isRussian);
    const bool switches = m_store.branches().size() >= 2;
    // m_shown lets the first call through even when the label is empty and there is one branch,
    // which would equal the members' initial values and leave the accessible name and tap unset.
    if (m_shown && label == m_label && switches == m_switches)
        return;
    m_shown = true;
    m_label = label;
    m_switches = switches;
    setAccessibleName(label);
    // Plain text takes no focus and no taps.
    setOnTap(switches ? std::function<void()>([this] { openMenu(); }) : std::function<void()>());
    updateGeometry();
    update();
}

void BranchSwitcher::openMenu()
{
    if (!m_switches || m_menu)
        return;
    const QList<Salon> branches = m_store.branches();
    const auto own = m_store.ownSalon();
    QList<DSPickerEntry> entries;
    QStringList ids;
    for (const Salon& s : branches) {
        entries.append({s.name, own && own->id == s.id ? u"check"_s : QString()});
        ids.append(s.id);
    }
    auto* menu = new DSMenu(entries, txt::schedule::branches(isRussian), this);
    menu->setObjectName(u"branchMenu"_s);
    m_menu = menu;
    // ids is filled in step with the entries and captured by value, so a row's index still names
    // the branch that was shown in it.
    connect(menu, &DSPickerPopup::chosen, this, [this, ids](int index) {
        if (m_menu)
            m_menu->close();
        if (index < 0 || index >= ids.size())
            return;
        // Looked up again: the list may have changed while the menu was open.
        if (const auto chosen = m_store.salonById(ids.at(index)))
            m_store.switchBranch(*chosen);
    });
    menu->popup();
}

QSize BranchSwitcher::sizeHint() const
{
    const QFontMetricsF fm(T::callout().font);
    const qreal arrow = m_switches ? arrowSize + DS::Space::xxs : 0;
    return {int(std::ceil(fm.horizontalAdvance(m_label) + arrow)) + DS::Space::xs,
            int(std::max<qreal>(std::ceil(fm.height()), arrowSize)) + DS::Space::xs};
}

QSize BranchSwitcher::minimumSizeHint() const { return {arrowSize * 2, sizeHint().height()}; }

void BranchSwitcher::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    const QColor ink = m_switches ? c.accent : c.inkSecondary;
    const qreal arrow = m_switches ? arrowSize + DS::Space::xxs : 0;
    const QRectF text(0, 0, std::max<qreal>(0, width() - arrow), height());
    paintTextLine(p, text, m_label, T::callout().font, ink);
    if (m_switches) {
        // The arrow follows the text directly. For a label wider than its room, min() stops at the
        // text area's width, which puts the arrow's right edge exactly at the widget's.
        const qreal shown = std::min(QFontMetricsF(T::callout().font).horizontalAdvance(m_label), text.width());
        DS::paintIcon(p, QRectF(shown + DS::Space::xxs, height() / 2.0 - arrowSize / 2.0, arrowSize, arrowSize),
                      u"keyboard_arrow_down"_s, ink);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), DS::Radius::small);
    }
}
