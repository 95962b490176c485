/*
 * Runs the shell's frame: a side navigation in wide windows, a floating tab bar in narrow ones,
 * the current page, and a slot for notices. RootTabs::refresh is the centre: it reads the store,
 * fills the navigation, picks the page from the remembered tab or section, then lays out the parts
 * and updates the slot. A tap in either navigation returns through a callback that updates those
 * memories and refreshes again. Pages are made on first use and kept by id. A link to a salon
 * waits in the store until the shell has been shown and no overlay is open.
 */
#include "ui/shell/root_tabs.h"

#include "core/app_store.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_accessible.h"
#include "kit/ds_focus.h"
#include "kit/ds_pressable.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/navigator.h"
#include "ui/refresh_on.h"
#include "ui/shell/notice_slot.h"
#include "ui/shell/salon_only_gate.h"
#include "ui/shell/transition.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// A count pill in the strong accent with white tabular figures.
void paintCount(QPainter& p, const QPointF& anchor, int count, bool centredOnAnchor)
{
    const QString text = QString::number(count);
    const TextStyle st = T::numeric(T::micro().withWeight(700));
    const QFontMetricsF fm(st.font);
    const qreal h = 18;
    // The height is also the least width, so a single digit sits in a circle: an advance of 7
    // gives 17, raised to 18, while an advance of 14 gives a pill 24 wide.
    const qreal w = std::max(h, fm.horizontalAdvance(text) + 10);
    const QRectF pill = centredOnAnchor ? QRectF(anchor.x() - w / 2, anchor.y() - h / 2, w, h)
                                        : QRectF(anchor.x() - w, anchor.y() - h / 2, w, h);
    // Pen, brush and font stay changed on the painter afterwards, so a caller that goes on to draw
    // text must set its own again.
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().accentStrong);
    p.drawRoundedRect(pill, h / 2, h / 2);
    p.setFont(st.font);
    p.setPen(DS::palette().onAccent);
    p.drawText(pill, Qt::AlignCenter, text);
}

// What screen readers read for an entry: its label, and its count when there is one.
QString entryText(const ShellEntry& entry)
{
    return entry.badge > 0 ? entry.label + u", "_s + QString::number(entry.badge) : entry.label;
}

// The name of the navigation's group.
QString navigationName() { return tr2(u"Разделы"_s, u"Sections"_s); }

// The rows of the side navigation sit in a named group.
class NavGroup : public QWidget, public AccessibleInfo {
public:
    NavGroup() { installKitAccessibility(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override { return navigationName(); }
};

} // namespace

// ---- NavItem, SideRow, TabItem ----

// An entry of the navigation: read with its count, selectable, and left for the previous or next
// entry (wrapping) with a pair of arrow keys.
class NavItem : public DSPressable {
public:
    NavItem(const ShellEntry& entry, Qt::Key back, Qt::Key next, QWidget* parent)
        : DSPressable(parent), m_entry(entry), m_back(back), m_next(next)
    {
    }

    const ShellEntry& entry() const { return m_entry; }
    bool isSelected() const { return m_selected; }
    // The entries the arrow keys move among, this one included.
    void setSiblings(std::function<QList<DSPressable*>()> siblings) { m_siblings = std::move(siblings); }

    QString accessibleText() const override { return entryText(m_entry); }
    void addAccessibleState(QAccessible::State& state) const override
    {
        DSPressable::addAccessibleState(state);
        state.selected = m_selected;
        state.selectable = true;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const int step = e->key() == m_next ? 1 : e->key() == m_back ? -1 : 0;
        // For any other key the step is 0 and the list stays empty, so indexOf gives -1 and the
        // key goes on to DSPressable. A lone entry passes its arrow keys on as well.
        const QList<DSPressable*> items = step != 0 && m_siblings ? m_siblings() : QList<DSPressable*>();
        const qsizetype at = items.indexOf(this);
        if (at >= 0 && items.size() > 1) {
            e->accept();
            // Adding the size keeps the remainder from going negative. With 5 entries, back from 0
            // is (0 - 1 + 5) % 5 = 4, and next from 4 is (4 + 1 + 5) % 5 = 0.
            items.at((at + step + items.size()) % items.size())->setFocus(Qt::TabFocusReason);
            return;
        }
        DSPressable::keyPressEvent(e);
    }

    ShellEntry m_entry;
    bool m_selected = false;

private:
    Qt::Key m_back;
    Qt::Key m_next;
    std::function<QList<DSPressable*>()> m_siblings;
};

class SideRow : public NavItem {
public:
    SideRow(const ShellEntry& entry, QWidget* parent) : NavItem(entry, Qt::Key_Up, Qt::Key_Down, parent)
    {
        // The height is fixed here and setEntry does not revisit it, so an entry that changes
        // group needs a new row. SideNav::setEntries sees to that by counting the group as part of
        // a row's identity.
        setFixedHeight(entry.secondary ? 40 : DS::Height::touch);
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(200);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_mix = v.toReal();
            update();
        });
        refreshInteractivity();
    }

    void setEntry(const ShellEntry& entry)
    {
        m_entry = entry;
        update();
    }
    void setSelected(bool selected, bool animate)
    {
        // SideNav::setEntries calls this on every refresh, so an unchanged selection must leave at
        // once, or a running fade would be cut short.
        if (selected == m_selected)
            return;
        m_selected = selected;
        m_fade->stop();
        if (animate && isVisible()) {
            // The fade starts from the mix now on screen, not from an end point, so a selection
            // reversed halfway turns back without a jump: stopped at 0.4, it runs from 0.4 to 0.
            m_fade->setStartValue(m_mix);
            m_fade->setEndValue(selected ? 1.0 : 0.0);
            m_fade->start();
        } else {
            // A row that is not visible, or was just rebuilt, takes its final look directly.
            m_mix = selected ? 1 : 0;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& c = DS::palette();
        const QRectF box = QRectF(rect()).adjusted(12, 2, -12, -2);
        QPainterPath shape;
        shape.addRoundedRect(box, DS::Radius::control, DS::Radius::control);
        if (m_mix > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(DS::alpha(c.accentSoft, m_mix));
            p.drawPath(shape);
        }
        paintInkLayer(p, shape, c.ink);
        const QColor rest = m_entry.secondary ? c.inkSecondary : c.ink;
        const QColor ink = DS::blend(rest, c.accent, m_mix);
        DS::paintIcon(p, QRectF(box.left() + 12, box.center().y() - 10, 20, 20), m_entry.icon, ink);
        // The weight follows the selection at once, while the colours above blend with m_mix.
        TextStyle st = T::callout().withWeight(m_selected ? 700 : 500);
        p.setFont(st.font);
        p.setPen(ink);
        qreal right = box.right() - 12;
        if (m_entry.badge > 0) {
            paintCount(p, QPointF(right, box.center().y()), m_entry.badge, false);
            right -= 36;
        }
        // The label starts 44 past the box, clear of the icon, and ends before the count. In a row
        // 240 wide the box spans 12 to 228, so the label gets 56 to 216, or 56 to 180 when a count
        // takes its 36.
        const QRectF textBox(box.left() + 44, box.top(), right - box.left() - 44, box.height());
        // paintCount has left its own font and pen on the painter, so the label's are set again.
        p.setFont(st.font);
        p.setPen(ink);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(st.font).elidedText(m_entry.label, Qt::ElideRight, textBox.width()));
        if (showsFocusRing())
            DS::paintFocusRing(p, box, DS::Radius::control);
    }

private:
    qreal m_mix = 0;
    QVariantAnimation* m_fade;
};

// One destination of the floating tab bar.
class TabItem : public NavItem {
public:
    // The tab starts with an empty entry; FloatingTabBar::setDestinations fills it in the same
    // pass that creates it.
    explicit TabItem(FloatingTabBar* bar) : NavItem({}, Qt::Key_Left, Qt::Key_Right, bar)
    {
        setSiblings([bar] { return bar->tabs(); });
    }

    void setEntry(const ShellEntry& entry, bool selected)
    {
        m_entry = entry;
        m_selected = selected;
        update();
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& c = DS::palette();
        const QRectF box = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.fillPath(shape, DS::alpha(c.ink, 0.06));
        }
        paintInkLayer(p, shape, c.ink);
        const QColor ink = m_selected ? c.accent : c.ink;
        const QRectF icon(box.center().x() - 11.5, box.top() + 6, 23, 23);
        DS::paintIcon(p, icon, m_entry.icon, ink);
        // The count is centred near the icon's top right corner and overlaps it, so unlike in a
        // side row it takes no width from the label.
        if (m_entry.badge > 0)
            paintCount(p, QPointF(icon.right() + 4, icon.top() + 3), m_entry.badge, true);
        QFont f(DS::fontFamily());
        f.setPixelSize(10);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ink);
        const QRectF label(box.left() + 2, icon.bottom() + 2, box.width() - 4, 14);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetricsF(f).elidedText(m_entry.label, Qt::ElideRight, label.width()));
        if (showsFocusRing())
            DS::paintFocusRing(p, box, box.height() / 2);
    }
};

// ---- SideNav ----

SideNav::SideNav(std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setFixedWidth(navWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 16, 12);
    header->setSpacing(6);
    header->addWidget(new BrandLogo(36, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new DSText(QString(), T::headline, this);
    m_title->setObjectName(u"navTitle"_s);
    m_title->setMaxLines(1);
    m_subtitle = new DSText(QString(), T::micro, this);
    m_subtitle->setColorFn([] { return DS::palette().inkSecondary; });
    m_subtitle->setMaxLines(1);
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Just the rows scroll; the header above and the footer below stay in place. The area itself
    // takes no focus, so the keyboard goes straight to the rows.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    DS::styleScrollBars(scroll);
    // The list shows the navigation's surface through it.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto* body = new NavGroup;
    body->setAutoFillBackground(false);
    m_list = new QVBoxLayout(body);
    m_list->setContentsMargins(0, 4, 0, 4);
    m_list->setSpacing(2);
    // There is one heading for the life of the navigation. setEntries moves it to the start of the
    // lower group on a rebuild and hides it when there is no such group.
    m_group = new DSText(QString(), T::micro, body);
    m_group->setUpperCase(true);
    m_group->setColorFn([] { return DS::palette().inkTertiary; });
    m_group->setAccessibleRole(QAccessible::Heading);
    m_group->setContentsMargins(24, 16, 16, 6);
    m_group->hide();
    // The stretch stays last and pushes the rows to the top. setEntries counts its insert
    // positions from 0, so new rows land before it.
    m_list->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    column->addWidget(new DSDivider(0, this));
    auto* footer = new QWidget(this);
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(16, 12, 16, 0);
    foot->setSpacing(10);
    m_avatar = new DSAvatar(QString(), 32, footer);
    // The name beside it says who it is.
    m_avatar->setDecorative(true);
    foot->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new DSText(QString(), T::captionBold, footer);
    m_name->setMaxLines(1);
    names->addWidget(m_name);
    m_offline = new QWidget(footer);
    auto* off = new QHBoxLayout(m_offline);
    off->setContentsMargins(0, 0, 0, 0);
    off->setSpacing(4);
    off->addWidget(new DSIconView(u"wifi_off"_s, 14, [] { return DS::orange(); }, m_offline));
    m_offlineText = new DSText(QString(), T::micro, m_offline);
    m_offlineText->setColorFn([] { return DS::orange(); });
    off->addWidget(m_offlineText);
    off->addStretch();
    names->addWidget(m_offline);
    foot->addLayout(names, 1);
    column->addWidget(footer);
}

void SideNav::setEntries(const QList<ShellEntry>& entries, const QString& selectedId)
{
    // The star makes the group part of the identity: "services" in the lower group counts as
    // "services*", so an entry that moves between groups forces a rebuild, as does a change of
    // order.
    QStringList ids;
    for (const ShellEntry& e : entries)
        ids << e.id + (e.secondary ? u"*"_s : QString());
    // Rows fade when they are kept. After a rebuild there is no earlier look to fade from, so the
    // new rows take their state at once.
    const bool animate = ids == m_ids;
    if (ids != m_ids) {
        // A row's own tap may bring new entries: the old rows go at the next turn of the loop.
        for (SideRow* row : std::as_const(m_rows)) {
            m_list->removeWidget(row);
            ui::retire(row);
        }
        m_rows.clear();
        // The heading is taken out of the layout but kept, and goes back in below if an entry
        // needs it.
        m_list->removeWidget(m_group);
        int at = 0;
        bool grouped = false;
        for (const ShellEntry& e : entries) {
            if (e.secondary && !grouped) {
                m_list->insertWidget(at++, m_group);
                grouped = true;
            }
            auto* row = new SideRow(e, m_list->parentWidget());
            const QString id = e.id;
            // The id is captured by value, so the tap still names its section whatever becomes of
            // the list passed in here.
            row->setOnTap([this, id] { m_onSelect(id); });
            row->setSiblings([this] { return QList<DSPressable*>(m_rows.cbegin(), m_rows.cend()); });
            m_list->insertWidget(at++, row);
            m_rows.append(row);
        }
        // Screen readers read the rows in their order as children: the heading goes just before
        // the first row of its group.
        for (SideRow* row : std::as_const(m_rows)) {
            if (row->entry().secondary) {
                m_group->stackUnder(row);
                break;
            }
        }
        m_group->setVisible(grouped);
        m_ids = ids;
    }
    // Runs for kept and rebuilt rows alike, bringing labels, counts and selection up to date.
    // Equal ids mean equal length, so m_rows and entries match index by index.
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setEntry(entries.at(i));
        m_rows[i]->setSelected(entries.at(i).id == selectedId, animate);
    }
    m_selected = selectedId;
}

void SideNav::setHeader(const QString& title, const QString& subtitle)
{
    m_title->setPlain(title);
    m_subtitle->setPlain(subtitle);
}

void SideNav::setGroupHeader(const QString& header) { m_group->setPlain(header); }

// The layout sits on the NavGroup widget inside the scroll area, so its parent widget is the group
// that holds the rows.
QWidget* SideNav::rowGroup() const { return m_list->parentWidget(); }

// isHidden tells whether the heading itself was hidden, so the answer holds even while the window
// is not on screen; isVisible would not do here.
QString SideNav::groupHeader() const { return m_group->isHidden() ? QString() : m_group->plain(); }

void SideNav::setFooter(const QString& name, bool offline, bool stateTooLarge)
{
    m_avatar->setName(name);
    m_name->setPlain(name.trimmed().isEmpty() ? tr2(u"Профиль"_s, u"Profile"_s) : name);
    // stateTooLarge picks the wording alone. Whether the line shows at all depends on offline.
    m_offlineText->setPlain(stateTooLarge ? tr2(u"Не обновлено: данных слишком много"_s, u"Not updated: too much data"_s)
                                          : tr2(u"Нет интернета"_s, u"Offline"_s));
    m_offline->setVisible(offline);
}

QStringList SideNav::rowTexts() const
{
    QStringList out;
    for (const SideRow* r : m_rows)
        out << r->accessibleText();
    return out;
}

bool SideNav::offlineShown() const { return !m_offline->isHidden(); }

QString SideNav::offlineText() const { return m_offlineText->plain(); }

void SideNav::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::palette().surface);
}

// ---- FloatingTabBar ----

FloatingTabBar::FloatingTabBar(std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    installKitAccessibility();
    setFixedHeight(barHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void FloatingTabBar::setDestinations(const QList<ShellEntry>& destinations, int selected)
{
    m_entries = destinations;
    m_selected = selected;
    // Tabs are reused by position, so a change of destinations adds or drops tabs at the end and
    // refills the others.
    while (m_tabs.size() > m_entries.size()) {
        // A tab's own tap may bring fewer destinations: it goes at the next turn of the loop.
        ui::retire(m_tabs.takeLast());
    }
    while (m_tabs.size() < m_entries.size()) {
        auto* tab = new TabItem(this);
        const int index = int(m_tabs.size());
        // A tab reports its position, not an id, and keeps it for life because tabs are added and
        // removed at the end alone. RootTabs::selectTab turns the position into a section.
        tab->setOnTap([this, index] { m_onSelect(index); });
        tab->show();
        m_tabs.append(tab);
    }
    // The cast holds because the tabs put into this list are the ones created as TabItem just
    // above.
    for (int i = 0; i < m_tabs.size(); ++i)
        static_cast<TabItem*>(m_tabs[i])->setEntry(m_entries.at(i), i == m_selected);
    // The width of a tab depends on how many there are, so they are placed again here as well as
    // on a resize.
    placeTabs();
    update();
}

QString FloatingTabBar::accessibleText() const { return navigationName(); }

QRect FloatingTabBar::destinationRect(int index) const
{
    // Also keeps the division below from dividing by zero.
    if (m_entries.isEmpty())
        return {};
    // A margin of 6 is left on every side and the rest is shared equally. A bar 372 wide with 4
    // tabs gives 360 / 4 = 90 each, so tab 1 starts at 96 and tab 3 ends at 366.
    const qreal w = qreal(width() - 12) / m_entries.size();
    return QRectF(6 + index * w, 6, w, height() - 12).toRect();
}

void FloatingTabBar::placeTabs()
{
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setGeometry(destinationRect(i));
}

void FloatingTabBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeTabs();
}

void FloatingTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    // Drawn half a pixel in, so the outline is not cut off at the widget's edge.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.hairline, 0.6));
    p.setBrush(DS::alpha(isDark ? c.surfaceAlt : c.surface, 0.94));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

void FloatingTabBar::mouseReleaseEvent(QMouseEvent* e)
{
    // Handles a release that reaches the bar itself, using the same rectangles that place the
    // tabs. A release on the outer margin matches none and does nothing.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (destinationRect(i).contains(e->position().toPoint())) {
            m_onSelect(i);
            return;
        }
    }
}

// ---- RootTabs ----

RootTabs::RootTabs(UlvoApp& app, QWidget* parent) : QWidget(parent), m_app(app), m_work(app.store().workMode())
{
    // Both memories are arrays indexed by m_work: 0 is the client mode, 1 the work mode. These are
    // the sections each mode opens on.
    m_section[0] = u"explore"_s;
    m_section[1] = u"schedule"_s;
    m_side = new SideNav([this](const QString& id) { selectSection(id); }, this);
    m_divider = new DSDivider(0, this);
    m_tabBar = new FloatingTabBar([this](int i) { selectTab(i); }, this);
    m_slot = new BottomNoticeSlot(this);
    // Read and reached as they show: the side navigation, the page, the notice over its foot, the
    // tab bar under it; not in the order they were made or lowered in.
    readInVisualOrder(this);
    connect(m_slot, &BottomNoticeSlot::focusLeft, this, &RootTabs::focusPage);
    connect(&app, &UlvoApp::uiRefresh, this, &RootTabs::refresh);
    // The first refresh builds the entries and the first page, so the shell is complete before it
    // is shown. With no page shown yet, nothing is animated.
    refresh();
}

RootTabs::~RootTabs() = default;

bool RootTabs::isAnimating() const { return bool(m_pageTransition) || m_slot->isAnimating(); }

void RootTabs::finishAnimations()
{
    if (m_pageTransition)
        m_pageTransition->finish();
    m_slot->finishAnimation();
}

void RootTabs::openLinkedSalon()
{
    AppStore& store = m_app.store();
    const auto& id = store.linkedSalonId();
    // A link whose salon cannot be found yet stays in the store, and since refresh calls this
    // again, it opens once the salon turns up. m_linkQueued folds repeated calls into one pending
    // timer.
    if (!id || !store.salonById(*id) || m_linkQueued)
        return;
    m_linkQueued = true;
    QPointer<RootTabs> self(this);
    // Opening waits for the next turn of the event loop, because this is also called from inside
    // refresh, which would otherwise go on laying out a shell that has just opened a page.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->openLinkNow();
    });
}

void RootTabs::openLinkNow()
{
    // Reset before the early returns, so a link that has to wait can be queued again later.
    m_linkQueued = false;
    AppStore& store = m_app.store();
    const std::optional<QString> id = store.linkedSalonId();
    // Things may have changed since the timer was set, so the link is read afresh. Before the
    // first show, or when another widget is the root, it stays in the store.
    if (!id || !m_started || m_app.root() != this)
        return;
    const std::optional<Salon> salon = store.salonById(*id);
    if (!salon)
        return;
    // A page pushed now would open beneath the sheet: the link waits for the sheet to go.
    if (QWidget* overlay = m_app.navigator()->openOverlay()) {
        // Refreshes can bring us here repeatedly under the same overlay; remembering it avoids
        // connecting to its destruction again each time. That connection covers an overlay that
        // goes without the events eventFilter looks for.
        if (overlay != m_linkBlocker) {
            m_linkBlocker = overlay;
            overlay->installEventFilter(this);
            connect(overlay, &QObject::destroyed, this, &RootTabs::openLinkedSalon);
        }
        return;
    }
    // The link is cleared before the page opens, so a refresh set off by either step finds no link
    // and does not open the salon twice. The local copy of the salon outlives the clearing.
    store.clearLinkedSalon();
    if (m_app.screens().openSalon)
        m_app.screens().openSalon(m_app, *salon);
}

bool RootTabs::eventFilter(QObject* watched, QEvent* e)
{
    // These events merely prompt another try: openLinkNow checks for an open overlay again, so a
    // property change that leaves the sheet up just goes on waiting. The event itself is passed
    // on, not consumed.
    if (watched == m_linkBlocker && (e->type() == QEvent::DynamicPropertyChange || e->type() == QEvent::Hide))
        openLinkedSalon();
    return QWidget::eventFilter(watched, e);
}

void RootTabs::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A widget is shown again whenever it returns from hiding, but the start-up work belongs to
    // the first time.
    if (m_started)
        return;
    m_started = true;
    QPointer<RootTabs> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->afterFirstFrame();
    });
}

void RootTabs::afterFirstFrame()
{
    AppStore* store = &m_app.store();
    // With this as the context object, the connection ends with the shell, and a shell that has
    // been replaced no longer takes links.
    connect(&m_app, &UlvoApp::linkArrived, this, [store](const QUrl& link) { store->openLink(link); });
    if (m_app.screens().shellCompanion)
        m_companion = m_app.screens().shellCompanion(m_app, this);
    // A link that came while the shell was not shown yet.
    openLinkedSalon();
}

void RootTabs::refresh()
{
    // Asked on each refresh because new store data may have made the linked salon available.
    openLinkedSalon();
    AppStore& store = m_app.store();
    const SectionRules rules = SectionRules::of(store);
    const bool wide = isWide();
    const Industry industry = store.workIndustry();
    const int pending = int(store.pendingRequests().size());
    const int unread = int(store.unreadChats().size());
    auto entriesOf = [&](const QList<SectionInfo>& list) {
        QList<ShellEntry> out;
        for (const SectionInfo& s : list)
            out.append({s.id, s.icon, sectionLabel(s.id, wide, industry), sectionBadge(s.id, pending, unread),
                        s.secondary});
        return out;
    };

    QString id;
    int index = 0;
    if (wide) {
        const QList<SectionInfo> sections = sideSections(rules);
        // A remembered section that is no longer listed falls back to index 0 without being
        // forgotten: if the right to it comes back, so does the section.
        index = sectionIndex(sections, m_section[m_work]);
        // The lookup needs no empty check, as sideSections and tabSections both list chats and
        // profile in either mode.
        id = sections.at(index).id;
        m_side->setEntries(entriesOf(sections), id);
        if (m_work) {
            const std::optional<Salon> own = store.ownSalon();
            m_side->setHeader(own && !own->name.isEmpty() ? own->name : tr2(u"Мой бизнес"_s, u"My business"_s),
                              tr2(u"Рабочий режим"_s, u"Work mode"_s));
        } else {
            m_side->setHeader(u"Ulvo"_s, tr2(u"Запись к специалистам"_s, u"Book a specialist"_s));
        }
        m_side->setGroupHeader(secondaryGroupHeader(rules.solo, industry));
        m_side->setFooter(store.account() ? store.account()->name : QString(), !store.online(),
                          store.stateTooLarge());
    } else {
        const QList<SectionInfo> tabs = tabSections(rules);
        // The remembered index is clamped for use but not overwritten. If 5 tabs shrink to 4, a
        // remembered 4 shows tab 3.
        index = clampedTab(m_tab[m_work], int(tabs.size()));
        id = tabs.at(index).id;
        m_tabBar->setDestinations(entriesOf(tabs), index);
    }
    m_side->setVisible(wide);
    m_divider->setVisible(wide);
    m_tabBar->setVisible(!wide);
    if (id != m_shownId) {
        // m_wasWide and m_shownIndex still hold the previous refresh's values here. They are
        // updated after showPage, because the motion and its direction come from comparing old
        // with new.
        const bool layoutChanged = wide != m_wasWide;
        // The first page and a change of layout appear at once. Otherwise the side navigation
        // fades and the tab bar slides, forwards when the index grows: from tab 1 to 3 the pages
        // move left, from 3 to 1 right.
        const Motion motion = m_shownId.isEmpty() || layoutChanged ? Motion::none : wide ? Motion::fade : Motion::slide;
        showPage(id, motion, index >= m_shownIndex);
    }
    m_shownIndex = index;
    m_wasWide = wide;
    layoutParts();
    updateSlot();
}

void RootTabs::updateSlot()
{
    AppStore& store = m_app.store();
    m_slot->setBottomOffset(isWide() ? 16 : 96);
    // Unseen requests come first, then a notice, then an empty slot. Outside work mode the
    // requests are left out, so a notice can show.
    const QList<Booking> unseen = m_work ? store.unseenRequests() : QList<Booking>();
    if (!unseen.isEmpty()) {
        // A banner already up is given the new list rather than being replaced, so more requests
        // arriving do not bring in a new widget.
        if (auto* banner = qobject_cast<RequestBanner*>(m_slot->content()); banner && m_slot->identity() == u"requests") {
            banner->setRequests(unseen);
        } else {
            auto* b = new RequestBanner(store, [this] { showRequests(); });
            b->setRequests(unseen);
            m_slot->setContent(b, u"requests"_s);
        }
        m_slot->place();
        return;
    }
    if (const std::optional<AppNotice> n = store.notice()) {
        // The serial tells notices apart, so a new notice with the same text still gets a new
        // card, while a refresh under the same notice keeps the card and sets its colour again.
        const QString identity = u"notice-"_s + QString::number(n->serial());
        if (m_slot->identity() != identity) {
            AppStore* s = &store;
            m_slot->setContent(new NoticeCard(n->icon(), noticeColor(n->kind()), n->title(), n->text(),
                                              [s] { s->dismissNotice(); }),
                               identity);
        } else if (auto* card = qobject_cast<NoticeCard*>(m_slot->content())) {
            card->setColor(noticeColor(n->kind()));
        }
        return;
    }
    m_slot->setContent(nullptr, QString());
}

QWidget* RootTabs::ensurePage(const QString& id)
{
    // A page made once is returned as it is, so it keeps its state while other sections are shown.
    if (QWidget* page = m_pages.value(id))
        return page;
    QWidget* page = nullptr;
    if (const ShellScreens::Make make = m_app.screens().pageFor(id))
        page = make(m_app);
    // A frame given no factory for the section (an embedding or a test) shows an empty page.
    if (!page)
        page = new QWidget;
    // Parenting hands the page's ownership to the shell. It stays hidden and at the bottom of the
    // stack until showPage needs it.
    page->setParent(this);
    page->hide();
    page->lower();
    m_pages.insert(id, page);
    return page;
}

void RootTabs::showPage(const QString& id, Motion motion, bool forwards)
{
    // A transition still running is brought to its end first, so two never overlap and the
    // pictures below are taken of settled pages.
    if (m_pageTransition)
        m_pageTransition->finish();
    QWidget* old = m_pages.value(m_shownId);
    QWidget* next = ensurePage(id);
    const QRect area = contentRect();
    // Without an earlier page, or while the shell is not visible, the switch is immediate.
    const bool animate = motion != Motion::none && isVisible() && old;
    // Only the slide moves pictures of the pages; the fade veils the live page in the background
    // colour and lifts the veil, so the new page is painted once, as it is shown.
    const bool slide = animate && motion == Motion::slide;
    // The picture of the old page has to be taken before the page is hidden.
    QPixmap before = slide ? SnapshotTransition::snapshot(old) : QPixmap();
    if (old)
        old->hide();
    // The new page gets its size and is shown before its own picture is taken further down, so the
    // picture has the final layout.
    next->setGeometry(area);
    next->show();
    next->lower();
    m_shownId = id;
    if (!animate)
        return;
    auto* t = new SnapshotTransition(this);
    t->setGeometry(area);
    if (slide) {
        t->setBackground([] { return DS::palette().background; });
        const qreal w = area.width();
        const int ms = DS::motion(320);
        SnapshotTransition::Layer out;
        out.pixmap = before;
        // In an area 400 wide, going forwards moves the old page from 0 to -400 and the new one
        // from 400 to 0; going back swaps the signs. Equal time and curve keep the two edges
        // together.
        out.offsetTo = QPointF(forwards ? -w : w, 0);
        out.durationMs = ms;
        out.curve = QEasingCurve::OutCubic;
        SnapshotTransition::Layer in;
        in.pixmap = SnapshotTransition::snapshot(next);
        in.offsetFrom = QPointF(forwards ? w : -w, 0);
        in.durationMs = ms;
        in.curve = QEasingCurve::OutCubic;
        t->addLayer(out);
        t->addLayer(in);
    } else {
        SnapshotTransition::Layer veil;
        veil.fill = [] { return DS::palette().background; };
        veil.opacityTo = 0;
        veil.durationMs = DS::motion(220);
        veil.curve = QEasingCurve::OutCubic;
        t->addLayer(veil);
    }
    m_pageTransition = t;
    t->start();
    // The slot and the tab bar stay above the moving pages.
    m_tabBar->raise();
    m_slot->raise();
}

// The tab and the section chosen name the same page where both layouts have it, so the chosen page
// survives a resize between them; a section the tab bar lacks leaves the remembered tab as it was.
void RootTabs::selectTab(int index)
{
    m_tab[m_work] = index;
    const QList<SectionInfo> tabs = tabSections(SectionRules::of(m_app.store()));
    // The index is stored as given, since refresh clamps it. The check guards the lookup alone,
    // and an index out of range leaves the remembered section alone.
    if (index >= 0 && index < tabs.size())
        m_section[m_work] = tabs.at(index).id;
    refresh();
}

void RootTabs::selectSection(const QString& id)
{
    m_section[m_work] = id;
    const QList<SectionInfo> tabs = tabSections(SectionRules::of(m_app.store()));
    for (int i = 0; i < tabs.size(); ++i) {
        // For a section without a tab, such as payroll, no id matches and the loop changes
        // nothing.
        if (tabs.at(i).id == id)
            m_tab[m_work] = i;
    }
    refresh();
}

void RootTabs::showRequests()
{
    // The schedule is always the first work tab and section.
    m_section[m_work] = u"schedule"_s;
    // Both memories point to the schedule before the requests are marked seen, so a refresh that
    // follows from the marking already opens it, in either layout. Index 0 relies on tabSections
    // listing the schedule first.
    m_tab[m_work] = 0;
    m_app.store().markRequestsSeen();
}

void RootTabs::focusPage()
{
    // Connected to the slot's focusLeft, so the keyboard lands in the current page when focus
    // leaves the notice.
    QWidget* page = m_pages.value(m_shownId);
    if (!page || !page->isVisible())
        return;
    // The page's first control takes it; a page with none holds it itself.
    if (QWidget* first = DS::firstStopIn(page)) {
        DS::giveFocus(first);
        return;
    }
    page->setFocus(Qt::OtherFocusReason);
}

QRect RootTabs::contentRect() const
{
    // The extra 1 is the divider's column. The floor of 0 here and below keeps a very small window
    // from giving a negative size.
    if (isWide())
        return QRect(SideNav::navWidth + 1, 0, std::max(0, width() - SideNav::navWidth - 1), height());
    // The pages end above the floating tab bar, so their last controls can be reached.
    return QRect(0, 0, width(), std::max(0, tabBarTop()));
}

int RootTabs::tabBarTop() const
{
    return height() - tabBarGap - FloatingTabBar::barHeight;
}

void RootTabs::layoutParts()
{
    // Both navigations are placed whichever is showing, so the hidden one already has its geometry
    // when the layout changes.
    m_side->setGeometry(0, 0, SideNav::navWidth, height());
    m_divider->setGeometry(SideNav::navWidth, 0, 1, height());
    m_tabBar->setGeometry(16, tabBarTop(), std::max(0, width() - 32), FloatingTabBar::barHeight);
    // Only the shown page is sized here; the others get their size in showPage when their turn
    // comes.
    if (QWidget* page = m_pages.value(m_shownId))
        page->setGeometry(contentRect());
    m_tabBar->raise();
    m_slot->place();
}

void RootTabs::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Crossing the layout limit changes which navigation and which entries are in force, so it
    // needs a full refresh, which also lays out the parts. Other resizes need geometry alone.
    if (isWide() != m_wasWide)
        refresh();
    else
        layoutParts();
    // The keyboard's control stays in view at the new width, once the page has laid itself out.
    QWidget* focus = QApplication::focusWidget();
    // Limited to a focus inside the shell and to keyboard use, so resizing does not scroll the
    // page for someone working with the mouse.
    if (focus && isAncestorOf(focus) && DS::keyboardInUse())
        DS::scrollIntoViewSoon(focus);
}

void RootTabs::paintEvent(QPaintEvent* e)
{
    // Only what is exposed: the pages and the bars cover most of it.
    QPainter p(this);
    for (const QRect& r : e->region())
        p.fillRect(r, DS::palette().background);
}
