/*
 * Puts a labelled drop-down and a search input together from plain Qt widgets. The field base
 * holds the entries and the current index; the closed display reads both back from it at each
 * paint and passes clicks and opening keys to openPopup(). That builds a new popup from the
 * entries as they are then, and a tapped row sends its index back through chosen. The field closes
 * the list and calls choose(), but the entry it shows moves only when setEntries() runs again.
 * Indexes stand for positions in the entry list throughout, with -1 for no entry.
 */
#include "kit/controls/ds_picker.h"

#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/overlays/ds_menu.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The rows take this as their fixed height and openPopup() multiplies it to size the list, so both
// must use the same constant.
constexpr int optionHeight = 48;
constexpr int optionPadH = 12;
// Caps the height of the open list; longer lists scroll. Page Up and Page Down move by one less
// than this.
constexpr int visibleOptions = 8;
constexpr qreal entryIcon = 20;

// The height of a one-line editor in the body style, so the drop-down lines up with text fields.
int editorHeight()
{
    // Measures a throwaway frameless editor, so the height follows the running style and font
    // instead of a fixed number.
    QLineEdit probe;
    probe.setFrame(false);
    probe.setFont(T::body().font);
    return probe.sizeHint().height();
}

// The drop-down arrow (a small downward triangle).
void paintArrow(QPainter& p, const QPointF& centre, const QColor& color)
{
    // The triangle is 10 wide and 5 high, with `centre` in the middle of its box.
    QPainterPath path;
    path.moveTo(centre.x() - 5, centre.y() - 2.5);
    path.lineTo(centre.x() + 5, centre.y() - 2.5);
    path.lineTo(centre.x(), centre.y() + 2.5);
    path.closeSubpath();
    p.fillPath(path, color);
}

} // namespace

// ---- DSPickerDisplay ----

DSPickerDisplay::DSPickerDisplay(DSPickerFieldBase* field) : QWidget(nullptr), m_field(field)
{
    installKitAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

QString DSPickerDisplay::accessibleText() const { return m_field->label(); }

QString DSPickerDisplay::accessibleValueText() const
{
    // The hint test also guards the index: at() needs a valid one, and showsHint() is true for -1
    // and for an index past the end. setEntries() compares this text before and after a change.
    return m_field->showsHint() ? QString() : m_field->entries().at(m_field->currentIndex()).label;
}

void DSPickerDisplay::addAccessibleState(QAccessible::State& state) const
{
    state.disabled = !isEnabled();
    state.expandable = true;
    state.expanded = m_field->isPopupOpen();
    state.collapsed = !state.expanded;
    state.hasPopup = true;
}

QStringList DSPickerDisplay::accessibleActionNames() const
{
    // A disabled display offers no action. Both names offered otherwise lead to the same
    // openPopup() call.
    if (!isEnabled())
        return {};
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
}

void DSPickerDisplay::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::showMenuAction() || name == QAccessibleActionInterface::pressAction())
        m_field->openPopup();
}

QSize DSPickerDisplay::sizeHint() const
{
    // Besides the text there is room for the arrow (24) and for an icon with its gap (20 + 8),
    // reserved even when the entry has no icon. A text 70.3 wide asks for ceil(122.3) = 123.
    const qreal text = QFontMetricsF(T::body().font).horizontalAdvance(m_field->shownText());
    return {int(std::ceil(text + 24 + 28)), editorHeight()};
}

QSize DSPickerDisplay::minimumSizeHint() const { return {60, editorHeight()}; }

void DSPickerDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    const bool on = isEnabled();
    qreal x = 0;
    const qreal arrowSpace = 24;
    // With the hint showing there may be no valid current entry, so the entry is fetched only
    // inside this branch.
    if (!m_field->showsHint()) {
        const DSPickerEntry& entry = m_field->entries().at(m_field->currentIndex());
        if (!entry.icon.isEmpty()) {
            DS::paintIcon(p, QRectF(0, height() / 2.0 - entryIcon / 2, entryIcon, entryIcon), entry.icon,
                          on ? c.accent : c.inkTertiary);
            x = entryIcon + 8;
        }
    }
    const QFont font = T::body().font;
    const QColor color = m_field->showsHint() || !on ? c.inkTertiary : c.ink;
    p.setFont(font);
    p.setPen(color);
    // What the icon and arrow leave over: 200 wide with an icon gives 200 - 28 - 24 = 148. Longer
    // text is elided to that width, so it can't run under the arrow.
    const qreal textW = width() - x - arrowSpace;
    p.drawText(QRectF(x, 0, textW, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_field->shownText(), Qt::ElideRight, textW));
    paintArrow(p, QPointF(width() - 12, height() / 2.0), on ? c.inkSecondary : c.inkTertiary);
}

void DSPickerDisplay::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && isEnabled()) {
        // Accepting the press keeps it from travelling on to the field, whose own
        // mousePressEvent() opens the list for clicks on the padding.
        e->accept();
        m_field->openPopup();
        return;
    }
    QWidget::mousePressEvent(e);
}

void DSPickerDisplay::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Modifiers aren't looked at, so Alt+Down opens the list just as Down does.
    const bool opens = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4
                       || key == Qt::Key_Up || key == Qt::Key_Down;
    if (opens && isEnabled()) {
        e->accept();
        m_field->openPopup();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- DSPickerOption ----

DSPickerOption::DSPickerOption(const DSPickerEntry& entry, bool current, QWidget* parent)
    : DSPressable(parent), m_entry(entry), m_current(current), m_checkable(true), m_checked(current)
{
    setFixedHeight(optionHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DSPickerOption::setReadAs(QAccessible::Role role, bool checkable, bool checked)
{
    m_role = role;
    m_checkable = checkable;
    // An entry that can't be checked is never reported as checked, whatever the caller passes.
    m_checked = checkable && checked;
}

void DSPickerOption::addAccessibleState(QAccessible::State& state) const
{
    // The base fills in its flags first, so those set below win. The selection flags belong to the
    // list role; in any other role the current entry shows only through its checked state.
    DSPressable::addAccessibleState(state);
    if (m_role == QAccessible::ListItem) {
        state.selectable = true;
        state.selected = m_current;
    }
    state.checkable = m_checkable;
    state.checked = m_checked;
}

QSize DSPickerOption::sizeHint() const
{
    const qreal icon = m_entry.icon.isEmpty() ? 0 : entryIcon + 12;
    const qreal text = QFontMetricsF(T::body().font).horizontalAdvance(m_entry.label);
    return {int(std::ceil(2 * optionPadH + icon + text)), optionHeight};
}

void DSPickerOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& c = DS::palette();
    // The accent fill goes down first and the focus tint is translucent, so a focused current
    // entry still shows that it is current.
    if (m_current)
        p.fillRect(rect(), c.accentSoft);
    if (hasFocus())
        p.fillRect(rect(), DS::alpha(c.ink, isPressedDown() ? 0.12 : 0.08));
    qreal x = optionPadH;
    // Destructive wins over current: such an entry keeps its red text and icon even when it is the
    // chosen one.
    const QColor ink = m_entry.destructive ? DS::red() : m_current ? c.accent : c.ink;
    if (!m_entry.icon.isEmpty()) {
        DS::paintIcon(p, QRectF(x, height() / 2.0 - entryIcon / 2, entryIcon, entryIcon), m_entry.icon,
                      m_entry.destructive ? ink : c.accent);
        x += entryIcon + 12;
    }
    QFont font = T::body().font;
    if (m_current)
        font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(ink);
    const qreal textW = width() - x - optionPadH;
    p.drawText(QRectF(x, 0, textW, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_entry.label, Qt::ElideRight, textW));
}

void DSPickerOption::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A row doesn't know its neighbours, so it passes the key to the popup, which works out
        // the target row. Accepting it stops the scroll area from also acting on it.
        e->accept();
        Q_EMIT moveRequested(e->key());
        return;
    default:
        DSPressable::keyPressEvent(e);
    }
}

void DSPickerOption::enterEvent(QEnterEvent* e)
{
    // Moves the one highlight to the row under the mouse, since paintEvent() tints whichever row
    // has focus. Arrow keys then go on from that row.
    setFocus(Qt::MouseFocusReason);
    DSPressable::enterEvent(e);
}

// ---- DSPickerPopup ----

DSPickerPopup::DSPickerPopup(const QList<DSPickerEntry>& entries, int current, const QString& label, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_label(label), m_current(current)
{
    installKitAccessibility();
    // close() only schedules the deletion, so the field's pointer stays set for a short while
    // after the list is hidden. That is why isPopupOpen() tests visibility as well as the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMouseReplay); // a click on the field that closes the list does not reopen it
    auto* outer = new QVBoxLayout(this);
    // One pixel at the sides keeps the rows off the border line. The 4 above and below make up the
    // 8 that openPopup() adds to the height of the rows.
    outer->setContentsMargins(1, 4, 1, 4);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    DS::styleScrollBars(m_scroll);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < entries.size(); ++i) {
        auto* option = new DSPickerOption(entries.at(i), i == current, list);
        // `i` is captured by value and equals the row's position in m_options, so the index
        // emitted fits the entry list the popup was built from.
        option->setOnTap([this, i] { Q_EMIT chosen(i); });
        connect(option, &DSPickerOption::moveRequested, this, [this, i](int key) {
            // A page is 7 rows, which leaves one row of the previous page in view. With 20
            // entries, Page Down from 15 gives min(19, 22) = 19, and Page Up from 3 gives max(0,
            // -4) = 0.
            const int page = visibleOptions - 1;
            // Read when the key arrives, not when the row is made, because m_options is still
            // growing while this loop runs.
            const int last = int(m_options.size()) - 1;
            int to = i;
            switch (key) {
            case Qt::Key_Up: to = qMax(0, i - 1); break;
            case Qt::Key_Down: to = qMin(last, i + 1); break;
            case Qt::Key_Home: to = 0; break;
            case Qt::Key_End: to = last; break;
            case Qt::Key_PageUp: to = qMax(0, i - page); break;
            case Qt::Key_PageDown: to = qMin(last, i + page); break;
            default: break;
            }
            focusOption(to);
        });
        column->addWidget(option);
        m_options.append(option);
    }
    // Takes up spare height, so the rows stay together at the top.
    column->addStretch(1);
    m_scroll->setWidget(list);
    outer->addWidget(m_scroll);
}

int DSPickerPopup::focusedIndex() const
{
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options.at(i)->hasFocus())
            return i;
    return -1;
}

void DSPickerPopup::focusOption(int index)
{
    // Out-of-range indexes are ignored, which also covers an empty list, for which startIndex()
    // still returns 0.
    if (index < 0 || index >= m_options.size())
        return;
    m_options.at(index)->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(m_options.at(index), 0, 0);
}

void DSPickerPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::palette().surface);
    p.setPen(QPen(DS::palette().hairline, 1));
    // Half a pixel inwards puts the one-pixel line wholly on the outermost pixels of the popup.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void DSPickerPopup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_F4
        || (e->key() == Qt::Key_Up && (e->modifiers() & Qt::AltModifier))) {
        e->accept();
        close();
        return;
    }
    // Applies only while no row has focus; a focused row takes the arrow keys itself and reports
    // them through moveRequested.
    if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && focusedIndex() < 0) {
        e->accept();
        focusOption(startIndex());
        return;
    }
    QWidget::keyPressEvent(e);
}

int DSPickerPopup::startIndex() const
{
    // The first index in range wins. With m_start at -1 and m_current at 3 the fourth row gets the
    // focus; with both at -1 the loop falls through to the first row.
    for (int i : {m_start, m_current}) {
        if (i >= 0 && i < m_options.size())
            return i;
    }
    return 0;
}

void DSPickerPopup::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_options.isEmpty())
        focusOption(startIndex());
}

// ---- DSPickerFieldBase ----

DSPickerFieldBase::DSPickerFieldBase(const QString& label, QWidget* parent) : QWidget(parent), m_labelText(label)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_label = new DSText(label, T::captionBold, this);
    m_label->setContentsMargins(2, 0, 0, 6);
    column->addWidget(m_label);
    m_display = new DSPickerDisplay(this);
    m_frame = new DSInputFrame(m_display, this);
    column->addWidget(m_frame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

DSPickerFieldBase::~DSPickerFieldBase()
{
    // The popup is a child of the display and its destroyed signal calls update() on that display.
    // Deleting it here lets that call run while the display is still whole.
    if (m_popup)
        delete m_popup.data();
}

void DSPickerFieldBase::setLabel(const QString& label)
{
    // The label doubles as the hint inside the field, hence the repaint of the display as well. A
    // popup that is already open keeps the label it was built with.
    m_labelText = label;
    m_label->setPlain(label);
    m_display->update();
}

QString DSPickerFieldBase::shownText() const { return showsHint() ? m_labelText : m_entries.at(m_current).label; }

void DSPickerFieldBase::setEntries(const QList<DSPickerEntry>& entries, int current)
{
    // Must be read before the entries are replaced, as the text comes from m_entries and
    // m_current. Readers then hear of a change only when the shown value differs, not at each
    // refresh of the list.
    const QString before = m_display->accessibleValueText();
    m_entries = entries;
    m_current = current;
    m_display->updateGeometry();
    m_display->update();
    const QString now = m_display->accessibleValueText();
    if (now != before) {
        QAccessibleValueChangeEvent event(m_display, now);
        QAccessible::updateAccessibility(&event);
    }
}

void DSPickerFieldBase::refreshInteractivity()
{
    // isInteractive() is pure virtual here, so the base constructor can't call this; the derived
    // class does so once its callback is in place.
    const bool on = isInteractive();
    m_frame->setEnabled(on);
    if (!on)
        closePopup();
    m_display->update();
}

void DSPickerFieldBase::openPopup()
{
    // A popup that is closed but not yet deleted doesn't count as open, so the list can be opened
    // again at once and m_popup then points to the new one.
    if (!isInteractive() || m_entries.isEmpty() || isPopupOpen())
        return;
    // Under the display, so a reader finds the open list beside the value it changes.
    auto* popup = new DSPickerPopup(m_entries, m_current, m_labelText, m_display);
    m_popup = popup;
    connect(popup, &DSPickerPopup::chosen, this, [this](int index) {
        // Closing comes first because the callback behind choose() may delete this field; nothing
        // here touches the field after that call.
        closePopup();
        choose(index);
    });
    connect(popup, &QObject::destroyed, m_display, [display = m_display] { display->update(); });

    // As wide as the field, under it; above it when the screen has no room below.
    const int rows = qMin<int>(int(m_entries.size()), visibleOptions);
    // Three entries give 3 * 48 + 8 = 152; twenty are capped at eight rows, 8 * 48 + 8 = 392.
    const int h = rows * optionHeight + 8;
    // The popup is a window of its own, so its place is worked out in global coordinates.
    const QRect field(m_frame->mapToGlobal(QPoint(0, 0)), m_frame->size());
    popup->setGeometry(popupGeometry(field, QSize(m_frame->width(), h), popupArea(m_frame, m_frame->width()), false));
    popup->show();
    m_display->update();
    QAccessible::State expanded;
    // In a state change event the flags name what has changed, not the new values. Both are set
    // because expanded and collapsed flip together; the reader asks the display for the actual
    // state.
    expanded.expanded = true;
    expanded.collapsed = true;
    QAccessibleStateChangeEvent event(m_display, expanded);
    QAccessible::updateAccessibility(&event);
}

void DSPickerFieldBase::closePopup()
{
    // The pointer isn't cleared here: it is a QPointer and becomes null once the deferred deletion
    // has run.
    if (m_popup)
        m_popup->close();
}

void DSPickerFieldBase::mousePressEvent(QMouseEvent* e)
{
    // The frame's padding opens the list too.
    if (e->button() == Qt::LeftButton && m_frame->geometry().contains(e->position().toPoint()) && isInteractive()) {
        e->accept();
        // The press landed beside the display, so focus is moved there by hand before the list
        // opens.
        m_display->setFocus(Qt::MouseFocusReason);
        openPopup();
        return;
    }
    QWidget::mousePressEvent(e);
}

// ---- DSSearchField ----

DSSearchField::DSSearchField(const QString& hint, std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit;
    m_edit->setInputMethodHints(Qt::ImhNone);
    m_edit->setAccessibleName(hint);
    m_frame = dsInput(m_edit, hint, u"search"_s);
    m_frame->setParent(this);
    column->addWidget(m_frame);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_onChanged) {
            // The callback may replace itself through setOnChanged() while it runs; the copy keeps
            // the running one alive. textChanged also fires when code sets the text, not just on
            // typing.
            const auto onChanged = m_onChanged;
            onChanged(text);
        }
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DSSearchField::setHint(const QString& hint)
{
    // The hint is the accessible name of the input too, so both have to change together.
    m_frame->setHint(hint);
    m_edit->setAccessibleName(hint);
}

QString DSSearchField::text() const { return m_edit->text(); }
