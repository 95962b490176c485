/*
 * Turns a day's free windows into cards of tappable chips, keeping the chip widgets alive from one
 * render to the next. render() compares a key of its inputs with the last one; on a change it
 * moves the old chips to m_spare, clears the cards and builds new ones through chip(), which takes
 * from m_spare before it allocates. A tap runs the closure made in chip(), which hands the
 * window's start and master to m_onBook.
 */
#include "screens/schedule/free_windows_panel.h"

#include "core/format.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/controls/ds_chip_grid.h"
#include "kit/layout/ds_wrap.h"
#include "screens/schedule/day_rows.h"
#include "screens/schedule/schedule_texts.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

constexpr int chipGap = DS::Space::s;
constexpr int cardGap = 10;
constexpr int chipPadding = DS::Space::m;

QString range(const QDateTime& start, const QDateTime& end) { return timeText(start) + u'–' + timeText(end); }

TextStyle nameStyle() { return T::caption().withSize(13).withWeight(QFont::DemiBold).withColor(DS::palette().ink); }

} // namespace

// ---- the chip ----

FreeChip::FreeChip(QString times, QString subtitle, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_times(std::move(times)), m_subtitle(std::move(subtitle))
{
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleText());
}

void FreeChip::reset(QString times, QString subtitle, std::function<void()> onTap)
{
    m_times = std::move(times);
    m_subtitle = std::move(subtitle);
    setOnTap(std::move(onTap));
    setAccessibleName(accessibleText());
    // The size hint depends on the texts, so the layout has to ask for it again; a repaint alone
    // would leave the chip at its old width.
    updateGeometry();
    update();
}

QString FreeChip::accessibleText() const
{
    return m_subtitle.isEmpty() ? m_times : m_times + u", "_s + m_subtitle;
}

QSize FreeChip::sizeHint() const
{
    // Measures with the same fonts as paintEvent, so the two must change together. The wider line
    // is rounded up and given one spare pixel: 61.3 becomes 62 + 1, plus the padding on both
    // sides.
    const QFontMetricsF times(T::numeric(T::captionBold()).font);
    const QFontMetricsF sub(T::micro().font);
    qreal width = times.horizontalAdvance(m_times);
    if (!m_subtitle.isEmpty())
        width = std::max(width, sub.horizontalAdvance(m_subtitle));
    return QSize(int(std::ceil(width)) + 1 + 2 * chipPadding, DS::Height::touch);
}

void FreeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = DS::green();
    // Inset by half a pixel so that the border, 1 wide and centred on the path, stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, DS::Radius::small, DS::Radius::small);
    p.fillPath(shape, DS::alpha(green, 0.09));
    paintInkLayer(p, shape, green);
    p.strokePath(shape, QPen(DS::alpha(green, 0.45), 1));
    const TextStyle times = T::numeric(T::captionBold()).withColor(DS::palette().ink);
    const TextStyle sub = T::micro().withColor(DS::palette().inkSecondary);
    const qreal th = QFontMetricsF(times.font).height();
    const qreal sh = m_subtitle.isEmpty() ? 0 : QFontMetricsF(sub.font).height();
    // Centres the one or two lines as a block. At a height of 44 with lines of 16 and 12, top is 8
    // and the subtitle starts at 24; without a subtitle sh is 0 and the times sit in the middle.
    const qreal top = (height() - th - sh) / 2;
    const qreal room = width() - 2 * chipPadding;
    drawLine(p, chipPadding, top, room, th, m_times, times);
    if (!m_subtitle.isEmpty())
        drawLine(p, chipPadding, top + th, room, sh, m_subtitle, sub);
    if (showsFocusRing())
        DS::paintFocusRing(p, box, DS::Radius::small);
}

// ---- the panel ----

FreeWindowsPanel::FreeWindowsPanel(OnBook onBook, QWidget* parent) : QWidget(parent), m_onBook(std::move(onBook))
{
    setObjectName(u"freeWindowsPanel"_s);
    QVBoxLayout* col = ui::column(this, cardGap);
    m_title = new DSText(QString(), T::headline);
    m_title->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_title);
    m_body = new QWidget;
    m_bodyLayout = ui::column(m_body, cardGap);
    col->addWidget(m_body);
    col->addStretch(1);
}

FreeChip* FreeWindowsPanel::chip(const QDateTime& start, const QDateTime& end, std::optional<QString> master,
                                 const QString& subtitle)
{
    // Keeps its own copies of start and master, because the tap comes long after the arguments are
    // gone.
    auto book = [this, start, master] {
        if (m_onBook)
            m_onBook(start, master);
    };
    FreeChip* c = nullptr;
    if (!m_spare.isEmpty()) {
        c = m_spare.takeFirst();
        c->reset(range(start, end), subtitle, std::move(book));
    } else {
        c = new FreeChip(range(start, end), subtitle, std::move(book));
    }
    c->setObjectName(u"freeChip_"_s + master.value_or(QString()) + u'_' + timeText(start));
    return c;
}

QWidget* FreeWindowsPanel::card(const QString& title, bool whole, const QList<QWidget*>& chips, bool russian)
{
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    col->addWidget(new DSText(title, whole ? T::captionBold : nameStyle));
    if (whole)
        col->addWidget(new DSText(t::atLeastOne(russian), T::micro));
    if (chips.isEmpty()) {
        col->addWidget(new DSText(t::noWindows(russian), T::caption));
    } else {
        auto* wrap = new DSChipGrid(chipGap);
        wrap->setWidgets(chips);
        col->addWidget(wrap);
    }
    return new DSCard(body);
}

bool FreeWindowsPanel::render(const QList<FreeWindow>& windows, const std::optional<QString>& master,
                              const QStringList& staff, bool russian)
{
    // The key has to hold everything the panel shows, or a change would be missed. A missing
    // master or window name is written as \x1f, which keeps it apart from an empty one.
    QString key = (russian ? u"r"_s : u"e"_s) + master.value_or(u"\x1f"_s);
    for (const QString& s : staff)
        key += u'|' + s;
    for (const FreeWindow& w : windows)
        key += u';' + QString::number(w.start.toMSecsSinceEpoch()) + u'-' + QString::number(w.end.toMSecsSinceEpoch()) +
               u':' + w.name.value_or(u"\x1f"_s);
    // A key starts with r or e, so it differs from the initial empty m_key and the first render
    // goes through.
    if (key == m_key)
        return false;
    m_key = key;
    m_title->setPlain(t::freeWindows(russian));
    // The chips outlive the cards, in order: a page over the panel that gives the focus back to
    // the chip it was opened from finds it (showing the window now in its place). The old rows,
    // deleted only later, let their chips go first.
    for (DSWrap* wrap : m_body->findChildren<DSWrap*>())
        wrap->setWidgets({});
    // Gathered before the move to the panel, since chips() searches under m_body only. Under their
    // new parent the chips survive the clearing of the cards.
    m_spare = chips();
    QPointer<FreeChip> focused;
    for (FreeChip* c : std::as_const(m_spare)) {
        // Asked before hide(), which takes the focus away.
        if (c->hasFocus())
            focused = c;
        c->hide();
        c->setParent(this);
    }
    ui::clearLayout(m_bodyLayout);
    // Runs on both return paths below, after the new cards are in place. It deletes the chips that
    // found no new window; if the focused one was among them, its QPointer is null by then and no
    // focus is given.
    const auto dropSpare = qScopeGuard([this, focused] {
        qDeleteAll(std::exchange(m_spare, {}));
        if (focused && focused->isVisible())
            DS::giveFocus(focused);
    });

    const QStringList masters = master ? QStringList{*master} : staff;
    if (masters.isEmpty()) {
        QList<QWidget*> chips;
        for (const FreeWindow& w : windows)
            chips.append(chip(w.start, w.end, std::nullopt, QString()));
        auto* wrap = new DSChipGrid(chipGap);
        wrap->setWidgets(chips);
        m_bodyLayout->addWidget(wrap);
        return true;
    }
    if (!master && masters.size() >= 2) {
        QList<QWidget*> chips;
        for (const FreePart& part : whoIsFree(windows)) {
            // A part with one free name books that master; with more, the master stays open. If A
            // is free from 10 to 12 and B from 11 to 12, a part from 10 to 11 books with A, and
            // one from 11 to 12 with no master.
            const std::optional<QString> only = part.names.size() == 1 ? std::optional(part.names.first()) : std::nullopt;
            chips.append(chip(part.start, part.end, only, who(part.names, russian)));
        }
        m_bodyLayout->addWidget(card(t::wholePlace(russian), true, chips, russian));
    }
    for (const QString& name : masters) {
        QList<QWidget*> chips;
        for (const FreeWindow& w : windows) {
            // A window without a name equals no master here, so it appears in none of these cards.
            if (w.name == name)
                chips.append(chip(w.start, w.end, name, QString()));
        }
        m_bodyLayout->addWidget(card(name, false, chips, russian));
    }
    return true;
}

QList<FreeChip*> FreeWindowsPanel::chips() const { return m_body->findChildren<FreeChip*>(); }

} // namespace schedule
