/*
 * Draws the progress of a stepped flow and swaps its pages. The header turns a zero-based index
 * into the text line, the accessible name and the bars' target in one call, so the three agree.
 * The bars and the page stack each own one animation: its values drive the drawing or the fade,
 * and a widget that is not visible jumps straight to the end state. The header and the stack don't
 * know each other, so whoever uses them passes the index to both.
 */
#include "kit/layout/ds_steps.h"

#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int barHeight = 4;
constexpr int barGap = 4;
constexpr int stepMotion = 220;

} // namespace

DSStepBars::DSStepBars(int count, QWidget* parent) : QWidget(parent), m_count(qMax(1, count))
{
    setFixedHeight(barHeight);
    m_anim = new QVariantAnimation(this);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

void DSStepBars::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    // A change during a running one starts from the progress drawn now, not from the old index, so
    // the bars do not jump.
    m_anim->stop();
    m_anim->setDuration(DS::motion(stepMotion));
    m_anim->setStartValue(m_progress);
    m_anim->setEndValue(double(index));
    if (isVisible()) {
        m_anim->start();
    } else {
        m_progress = index;
        update();
    }
}

// Progress is the index of the last full bar, with fractions while it moves. At 1.5, bars 0 and 1
// are full (2.5 and 1.5 cut to 1), bar 2 is half filled and bar 3 is empty (-0.5 raised to 0).
qreal DSStepBars::fill(int bar) const { return qBound(0.0, m_progress - bar + 1, 1.0); }

void DSStepBars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette& pal = DS::palette();
    // The gaps are taken off before dividing: 4 bars in 332 px give (332 - 12) / 4 = 80 each,
    // starting at 0, 84, 168 and 252.
    const qreal w = (width() - (m_count - 1) * barGap) / qreal(m_count);
    for (int i = 0; i < m_count; ++i) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(i * (w + barGap), 0, w, barHeight), barHeight / 2.0, barHeight / 2.0);
        p.fillPath(bar, DS::blend(pal.hairline, pal.accent, fill(i)));
    }
}

DSStepHeader::DSStepHeader(int count, QWidget* parent) : QWidget(parent), m_count(count)
{
    installKitAccessibility();
    QHBoxLayout* outer = ui::row(this);
    outer->setContentsMargins(DS::Space::l, DS::Space::s, DS::Space::l, DS::Space::xs);
    auto* inner = new QWidget(this);
    inner->setMaximumWidth(DS::Width::column);
    outer->addWidget(inner);
    QVBoxLayout* col = ui::column(inner);
    m_line = ui::secondaryText(T::captionBold, inner);
    col->addWidget(m_line);
    col->addSpacing(DS::Space::xs);
    m_title = ui::wrappedText(T::title, inner);
    col->addWidget(m_title);
    col->addSpacing(10);
    m_bars = new DSStepBars(count, inner);
    col->addWidget(m_bars);
}

void DSStepHeader::set(int index, const QString& title)
{
    const QString line = tr2(u"Шаг "_s, u"Step "_s) + QString::number(index + 1) +
                         tr2(u" из "_s, u" of "_s) + QString::number(m_count);
    m_line->setPlain(line);
    m_title->setPlain(title);
    m_bars->setIndex(index);
    // accessibleText() returns this name, so it has to change together with the visible texts.
    setAccessibleName(line + u". "_s + title);
}

QString DSStepHeader::lineText() const { return m_line->plain(); }

DSStepStack::DSStepStack(QWidget* parent) : QWidget(parent)
{
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { step(v.toDouble()); });
    connect(m_anim, &QVariantAnimation::finished, this, [this] { settle(); });
}

void DSStepStack::add(QWidget* page)
{
    page->setParent(this);
    page->setVisible(m_pages.isEmpty());
    m_pages << page;
}

bool DSStepStack::isAnimating() const { return m_anim->state() == QAbstractAnimation::Running; }

void DSStepStack::showStep(int index)
{
    if (index == m_current || index < 0 || index >= m_pages.size())
        return;
    // stop() does not emit finished, so the interrupted change is settled by hand; otherwise its
    // outgoing page would stay visible with its effect on.
    if (isAnimating()) {
        m_anim->stop();
        settle();
    }
    m_outgoing = m_pages[m_current];
    m_current = index;
    QWidget* in = m_pages[index];
    in->setGeometry(rect());
    in->show();
    in->raise();
    if (!isVisible()) {
        settle();
        return;
    }
    auto* fadeIn = new QGraphicsOpacityEffect(in);
    fadeIn->setOpacity(0);
    in->setGraphicsEffect(fadeIn);
    m_outgoing->setGraphicsEffect(new QGraphicsOpacityEffect(m_outgoing));
    m_anim->setDuration(DS::motion(stepMotion));
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    m_anim->start();
}

void DSStepStack::resizeEvent(QResizeEvent*)
{
    for (QWidget* p : m_pages)
        p->setGeometry(rect());
}

void DSStepStack::step(double t)
{
    QWidget* in = m_pages[m_current];
    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(in->graphicsEffect()))
        e->setOpacity(t);
    if (m_outgoing) {
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(m_outgoing->graphicsEffect()))
            e->setOpacity(1 - t);
    }
    // In a stack 500 px wide the page starts 30 px to the right, is at 15 when t is 0.5 and ends
    // at 0.
    const int dx = DS::reduceMotion() ? 0 : int(std::round((1 - t) * 0.06 * width()));
    in->move(dx, 0);
}

void DSStepStack::settle()
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // Setting no effect deletes the old one, so a page at rest is painted directly and not
        // through an opacity effect.
        m_pages[i]->setGraphicsEffect(nullptr);
        m_pages[i]->setVisible(i == m_current);
        m_pages[i]->setGeometry(rect());
    }
    m_outgoing = nullptr;
}
