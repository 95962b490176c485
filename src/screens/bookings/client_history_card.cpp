/*
 * Draws a client's record at the place as four figures, a badge when one applies and the date of
 * the last visit. The constructor builds the widgets once, and setHistory() refills them from each
 * history it is given. Figures are addressed by position, so their number and order tie the
 * constructor to setHistory(). Each figure paints its own number and label and offers the same two
 * to a screen reader as one text.
 */
#include "screens/bookings/client_history_card.h"

#include "core/format.h"
#include "kit/controls/ds_chip.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "screens/bookings/bookings_texts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// One figure of the card: the number over its label on a tinted tile, read as one element.
class HistoryFigure final : public QWidget, public AccessibleInfo {
public:
    // The fixed height adds up what paintEvent() stacks: padding s, number, gap xxs, label,
    // padding s. Change both together, or the label loses room. Heights are rounded up, so a line
    // of 21.3 pixels gets 22.
    explicit HistoryFigure(QWidget* parent = nullptr) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const int number = int(std::ceil(QFontMetricsF(T::numeric(T::title()).font).height()));
        const int label = int(std::ceil(QFontMetricsF(T::micro().font).height()));
        setFixedHeight(DS::Space::s + number + DS::Space::xxs + label + DS::Space::s);
    }

    void set(int value, const QString& label, std::optional<QColor> color)
    {
        m_value = value;
        m_label = label;
        // Without a colour, paintEvent() falls back to the number style's own one.
        m_color = color;
        update();
    }
    int value() const { return m_value; }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return QString::number(m_value) + u' ' + m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), DS::Radius::small, DS::Radius::small);
        // The palette and the fonts are read at every paint, so a repaint is enough to pick up new
        // colours.
        p.fillPath(box, DS::palette().surfaceAlt);
        const TextStyle number = T::numeric(T::title());
        const qreal numberHeight = std::ceil(QFontMetricsF(number.font).height());
        const QRectF inside = QRectF(rect()).adjusted(DS::Space::s, DS::Space::s, -DS::Space::s, -DS::Space::s);
        paintTextLine(p, QRectF(inside.left(), inside.top(), inside.width(), numberHeight), QString::number(m_value),
                      number.font, m_color.value_or(number.color));
        const TextStyle micro = T::micro();
        // At the fixed height, what is left below the number and the gap is the label's own
        // height. QRectF's bottom is top plus height, so the one-pixel correction that QRect needs
        // is absent.
        paintTextLine(p, QRectF(inside.left(), inside.top() + numberHeight + DS::Space::xxs, inside.width(),
                                inside.bottom() - inside.top() - numberHeight - DS::Space::xxs),
                      m_label, micro.font, DS::palette().inkSecondary);
    }

private:
    int m_value = 0;
    QString m_label;
    std::optional<QColor> m_color;
};

ClientHistoryCard::ClientHistoryCard(QWidget* parent) : DSCard(nullptr, parent)
{
    setObjectName(u"clientHistory"_s);
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body);
    QHBoxLayout* head = ui::row(DS::Space::s);
    m_title = new DSText(QString(), T::headline);
    m_title->setAccessibleRole(QAccessible::Heading);
    head->addWidget(m_title, 1);
    m_badge = new DSBadge(QString(), DS::red());
    m_badge->setObjectName(u"historyBadge"_s);
    head->addWidget(m_badge, 0, Qt::AlignVCenter);
    col->addLayout(head);
    col->addSpacing(DS::Space::m);
    QHBoxLayout* figures = ui::row(DS::Space::s);
    // setHistory() uses the indexes 0 to 3, so it needs all four figures to exist.
    for (int i = 0; i < 4; ++i) {
        auto* f = new HistoryFigure;
        f->setObjectName(u"historyFigure%1"_s.arg(i));
        figures->addWidget(f, 1);
        m_figures.append(f);
    }
    col->addLayout(figures);
    m_last = ui::wrappedText(T::caption);
    m_last->setObjectName(u"lastVisit"_s);
    // The gap belongs to the label and not to the layout, so it goes away when the label is
    // hidden.
    m_last->setContentsMargins(0, DS::Space::s, 0, 0);
    col->addWidget(m_last);
    setChild(body);
    // Comes last because it touches the title, badge, figures and last-visit line made above.
    setHistory({});
}

// The order of the tests decides: a single booking that was a no-show still gives "New client",
// three bookings with one no-show give "Has no-shows", and three without any give an empty text,
// which hides the badge.
QString ClientHistoryCard::badgeText() const
{
    if (m_history.total <= 1)
        return txt::bookings::newClient();
    if (m_history.noShows > 0)
        return txt::bookings::hadNoShows();
    return {};
}

void ClientHistoryCard::setHistory(const ClientHistory& history)
{
    namespace t = txt::bookings;
    m_history = history;
    m_title->setPlain(t::clientHistory());
    const QString badge = badgeText();
    m_badge->setText(badge);
    // Repeats the first test of badgeText(), so a new limit there has to be set here as well.
    m_badge->setColor(history.total <= 1 ? DS::palette().accent : DS::red());
    m_badge->setVisible(!badge.isEmpty());
    m_figures.at(0)->set(history.total, t::totalLabel(history.total), std::nullopt);
    m_figures.at(1)->set(history.completed, t::cameLabel(), DS::green());
    // Red from the first no-show on; zero keeps the plain colour.
    m_figures.at(2)->set(history.noShows, t::noShowsLabel(history.noShows),
                         history.noShows >= 1 ? std::optional<QColor>(DS::red()) : std::nullopt);
    m_figures.at(3)->set(history.canceled, t::canceledLabel(history.canceled), std::nullopt);
    // Without a last visit the label may still hold an earlier client's date, so it has to be
    // hidden.
    m_last->setVisible(history.lastVisit.has_value());
    if (history.lastVisit)
        m_last->setPlain(t::lastVisit() + u": "_s + dateText(*history.lastVisit, isRussian));
}
