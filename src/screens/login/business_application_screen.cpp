#include "screens/login/business_application_screen.h"

#include "core/read_context.h"
#include "core/salon.h"
#include "ui/ds.h"
#include "ui/ds_button.h"
#include "ui/ds_chip.h"
#include "ui/ds_choice.h"
#include "ui/ds_field.h"
#include "ui/ds_layout.h"
#include "ui/ds_page.h"
#include "ui/ds_pressable.h"
#include "ui/ds_text.h"
#include "ui/navigator.h"
#include "ui/toast.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

DSText* label(DSText::StyleFn style, QWidget* parent = nullptr)
{
    auto* t = new DSText(QString(), std::move(style), parent);
    t->setWordWrap(true);
    return t;
}

QVBoxLayout* column(QWidget* w, int spacing = 0)
{
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(spacing);
    return c;
}

// Rows may be removed from inside their own tap: they go at the next turn of the loop.
void clearLayout(QLayout* layout, int keep = 0)
{
    while (layout->count() > keep) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

namespace application_ui {

// The industry tiles: 3 columns when wider than 560, else 2; 8 between tiles both ways.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setTiles(const QList<DSSelectTile*>& tiles)
    {
        m_tiles = tiles;
        for (DSSelectTile* t : tiles) {
            t->setParent(this);
            t->show();
        }
        place();
        updateGeometry();
    }

    static int columnsFor(int width) { return width > 560 ? 3 : 2; }
    int columns() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        int total = 0;
        const auto rows = rowHeights(w);
        for (int h : rows)
            total += h;
        return total + qMax(0, int(rows.size()) - 1) * gap;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        place();
        updateGeometry();
    }

private:
    static constexpr int gap = 8;

    int tileWidth(int w) const
    {
        const int cols = columnsFor(w);
        return qMax(1, (w - (cols - 1) * gap) / cols);
    }

    QList<int> rowHeights(int w) const
    {
        const int cols = columnsFor(w);
        const int tw = tileWidth(w);
        QList<int> rows;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int h = m_tiles[i]->heightForWidth(tw);
            if (i % cols == 0)
                rows << h;
            else
                rows.last() = qMax(rows.last(), h);
        }
        return rows;
    }

    void place()
    {
        const int w = width();
        const int cols = columnsFor(w);
        const int tw = tileWidth(w);
        const auto rows = rowHeights(w);
        int y = 0;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int row = i / cols;
            const int col = i % cols;
            if (col == 0 && row > 0)
                y += rows[row - 1] + gap;
            m_tiles[i]->setGeometry(col * (tw + gap), y, tw, rows[row]);
        }
    }

    QList<DSSelectTile*> m_tiles;
};

// One part of the segmented choice; the choice paints the fills and the frame.
class Segment : public DSPressable {
public:
    Segment(std::function<void()> onTap, QWidget* parent) : DSPressable(parent)
    {
        setOnTap(std::move(onTap));
    }
    void set(const QString& text, bool selected)
    {
        m_label = text;
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QString accessibleText() const override { return m_label; }
    void addAccessibleState(QAccessible::State& state) const override
    {
        DSPressable::addAccessibleState(state);
        state.checkable = true;
        state.checked = m_selected;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        paintInkLayer(p, shape, DS::palette().ink);
        QFont f = T::body().font;
        f.setPixelSize(15);
        f.setWeight(m_selected ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(m_selected ? DS::palette().ink : DS::palette().inkSecondary);
        const QFontMetricsF fm(f);
        p.drawText(QRectF(rect()).adjusted(6, 0, -6, 0), Qt::AlignCenter,
                   fm.elidedText(m_label, Qt::ElideRight, width() - 12));
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), 8);
    }

private:
    QString m_label;
    bool m_selected = false;
};

// A full-width single choice of equal parts, without a check mark.
class Segmented : public QWidget {
public:
    Segmented(int parts, std::function<void(int)> onChoose, QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(40);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(1, 1, 1, 1);
        row->setSpacing(0);
        for (int i = 0; i < parts; ++i) {
            auto* s = new Segment([onChoose, i] { onChoose(i); }, this);
            row->addWidget(s, 1);
            m_parts << s;
        }
    }
    Segment* part(int i) const { return m_parts.value(i); }
    int count() const { return int(m_parts.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& pal = DS::palette();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath pill;
        pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.save();
        p.setClipPath(pill);
        for (Segment* s : m_parts)
            p.fillRect(s->geometry().adjusted(-1, -1, 1, 1), s->isSelected() ? pal.surface : pal.surfaceAlt);
        p.setPen(QPen(pal.hairline, 1));
        for (int i = 1; i < m_parts.size(); ++i) {
            const qreal x = m_parts[i]->geometry().left() + 0.5;
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
        p.restore();
        p.setPen(QPen(pal.hairline, 1));
        p.drawPath(pill);
    }

private:
    QList<Segment*> m_parts;
};

// Three bars that fill with the accent up to the current step.
class StepBars : public QWidget {
public:
    explicit StepBars(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(4);
        m_anim = new QVariantAnimation(this);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toDouble();
            update();
        });
    }
    void setIndex(int index)
    {
        if (index == m_index)
            return;
        m_index = index;
        m_anim->stop();
        m_anim->setDuration(DS::motion(220));
        m_anim->setStartValue(m_progress);
        m_anim->setEndValue(double(index));
        if (isVisible())
            m_anim->start();
        else {
            m_progress = index;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& pal = DS::palette();
        const qreal w = (width() - 2 * 4) / 3.0;
        for (int i = 0; i < 3; ++i) {
            const qreal fill = qBound(0.0, m_progress - i + 1, 1.0);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(i * (w + 4), 0, w, 4), 2, 2);
            p.fillPath(bar, DS::blend(pal.hairline, pal.accent, fill));
        }
    }

private:
    QVariantAnimation* m_anim;
    int m_index = 0;
    double m_progress = 0;
};

// "Step N of 3", the step's title and the bars, read as one heading.
class StepHeader : public QWidget {
public:
    explicit StepHeader(QWidget* parent) : QWidget(parent)
    {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(16, 8, 16, 4);
        auto* inner = new QWidget(this);
        inner->setMaximumWidth(760);
        outer->addWidget(inner);
        auto* col = column(inner);
        m_line = label(T::captionBold, inner);
        m_line->setColorFn([] { return DS::palette().inkSecondary; });
        col->addWidget(m_line);
        col->addSpacing(4);
        m_title = label(T::title, inner);
        col->addWidget(m_title);
        col->addSpacing(10);
        m_bars = new StepBars(inner);
        col->addWidget(m_bars);
        setAccessibleName(QString());
    }
    void set(int index, const QString& title)
    {
        const QString line = tr2(u"Шаг "_s, u"Step "_s) + QString::number(index + 1) + tr2(u" из 3"_s, u" of 3"_s);
        m_line->setPlain(line);
        m_title->setPlain(title);
        m_bars->setIndex(index);
        setAccessibleName(line + u". "_s + title);
    }
    QString lineText() const { return m_line->plain(); }

private:
    DSText* m_line;
    DSText* m_title;
    StepBars* m_bars;
};

// The steps' pages: a change cross-fades, the incoming page sliding in from 6 % to the right.
class StepStack : public QWidget {
public:
    explicit StepStack(QWidget* parent) : QWidget(parent)
    {
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { step(v.toDouble()); });
        connect(m_anim, &QVariantAnimation::finished, this, [this] { settle(); });
    }
    void add(QWidget* page)
    {
        page->setParent(this);
        page->setVisible(m_pages.isEmpty());
        m_pages << page;
    }
    int current() const { return m_current; }
    void show(int index)
    {
        if (index == m_current)
            return;
        if (m_anim->state() == QAbstractAnimation::Running) {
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
        auto* fadeOut = new QGraphicsOpacityEffect(m_outgoing);
        m_outgoing->setGraphicsEffect(fadeOut);
        m_anim->setDuration(DS::motion(220));
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        m_anim->start();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        for (QWidget* p : m_pages)
            p->setGeometry(rect());
    }

private:
    void step(double t)
    {
        QWidget* in = m_pages[m_current];
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(in->graphicsEffect()))
            e->setOpacity(t);
        if (m_outgoing) {
            if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(m_outgoing->graphicsEffect()))
                e->setOpacity(1 - t);
        }
        const int dx = DS::reduceMotion() ? 0 : int(std::round((1 - t) * 0.06 * width()));
        in->move(dx, 0);
    }
    void settle()
    {
        for (int i = 0; i < m_pages.size(); ++i) {
            m_pages[i]->setGraphicsEffect(nullptr);
            m_pages[i]->setVisible(i == m_current);
            m_pages[i]->setGeometry(rect());
        }
        m_outgoing = nullptr;
    }

    QList<QWidget*> m_pages;
    int m_current = 0;
    QPointer<QWidget> m_outgoing;
    QVariantAnimation* m_anim;
};

} // namespace application_ui

using namespace application_ui;

BusinessApplicationScreen::BusinessApplicationScreen(AppStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_industries(store.industries().all())
{
    m_industryId = m_industries.isEmpty() ? Industry::beauty().id : m_industries.first().id;

    auto* outer = column(this);
    m_bar = new DSAppBar(this);
    outer->addWidget(m_bar);
    m_header = new StepHeader(this);
    m_header->setObjectName(u"stepHeader"_s);
    outer->addWidget(m_header);
    m_stack = new StepStack(this);
    outer->addWidget(m_stack, 1);

    const auto makePage = [this] {
        auto* page = new DSPage;
        page->setMaxWidth(760);
        page->setBottomPadding(24);
        m_stack->add(page);
        return page;
    };

    // Step 0: what you do.
    {
        DSPage* page = makePage();
        auto* industryBlock = new QWidget;
        auto* col = column(industryBlock);
        m_industryLabel = label(T::captionBold, industryBlock);
        col->addWidget(m_industryLabel);
        col->addSpacing(8);
        m_tiles = new TileGrid(industryBlock);
        m_tiles->setObjectName(u"industries"_s);
        col->addWidget(m_tiles);
        page->addBlock(industryBlock);

        m_categoryBlock = new QWidget;
        auto* catCol = column(m_categoryBlock);
        m_categoryLabel = label(T::captionBold, m_categoryBlock);
        catCol->addWidget(m_categoryLabel);
        catCol->addSpacing(8);
        m_categoryScroll = new QScrollArea(m_categoryBlock);
        m_categoryScroll->setFrameShape(QFrame::NoFrame);
        m_categoryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_categoryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_categoryScroll->setWidgetResizable(true);
        m_categoryScroll->viewport()->setAutoFillBackground(false);
        auto* chips = new QWidget;
        chips->setObjectName(u"categories"_s);
        chips->setAutoFillBackground(false);
        m_categoryRow = new QHBoxLayout(chips);
        m_categoryRow->setContentsMargins(0, 0, 0, 0);
        m_categoryRow->setSpacing(8);
        m_categoryRow->addStretch(1);
        m_categoryScroll->setWidget(chips);
        m_categoryScroll->setFixedHeight(DSChip(u"A"_s, false, {}).sizeHint().height());
        catCol->addWidget(m_categoryScroll);
        page->addBlock(m_categoryBlock);

        m_name = new DSField(QString());
        m_name->setObjectName(u"businessName"_s);
        page->addBlock(m_name);

        auto* kindBlock = new QWidget;
        auto* kindCol = column(kindBlock);
        m_kindLabel = label(T::captionBold, kindBlock);
        kindCol->addWidget(m_kindLabel);
        kindCol->addSpacing(8);
        m_kindChoice = new Segmented(3, [this](int i) {
            static const QStringList kinds{u"organization"_s, u"individual_entrepreneur"_s, u"independent"_s};
            m_kind = kinds[i];
            render();
        }, kindBlock);
        m_kindChoice->setObjectName(u"kind"_s);
        kindCol->addWidget(m_kindChoice);
        page->addBlock(kindBlock);

        auto* staffBody = new QWidget;
        auto* staffRow = new QHBoxLayout(staffBody);
        staffRow->setContentsMargins(0, 0, 0, 0);
        staffRow->setSpacing(8);
        auto* staffTexts = column(new QWidget(staffBody), 2);
        m_staffText = new DSText(QString(), [] { return T::numeric(T::headline()); });
        m_staffText->setObjectName(u"staffCount"_s);
        staffTexts->addWidget(m_staffText);
        m_staffCaption = new DSText(QString(), T::caption);
        m_staffCaption->setColorFn([] { return DS::palette().inkSecondary; });
        staffTexts->addWidget(m_staffCaption);
        staffRow->addWidget(staffTexts->parentWidget(), 1);
        m_fewer = new DSIconButton(u"remove"_s, {}, staffBody);
        m_fewer->setObjectName(u"fewer"_s);
        staffRow->addWidget(m_fewer);
        m_more = new DSIconButton(u"add"_s, [this] {
            ++m_staffCount;
            render();
        }, staffBody);
        m_more->setObjectName(u"more"_s);
        staffRow->addWidget(m_more);
        auto* staffCard = new DSCard(staffBody);
        staffCard->setPadding(QMargins(16, 16, 16, 16));
        page->addBlock(staffCard);
    }

    // Step 1: services.
    {
        DSPage* page = makePage();
        m_servicesLine = label(T::callout);
        m_servicesLine->setColorFn([] { return DS::palette().inkSecondary; });
        page->addBlock(m_servicesLine);

        auto* list = new QWidget;
        auto* listCol = column(list);
        auto* serviceBox = new QWidget(list);
        serviceBox->setObjectName(u"serviceRows"_s);
        m_serviceRows = column(serviceBox);
        listCol->addWidget(serviceBox);
        auto* customBox = new QWidget(list);
        customBox->setObjectName(u"customRows"_s);
        m_customRows = column(customBox);
        listCol->addWidget(customBox);
        auto* addRow = new QWidget(list);
        auto* addLayout = new QHBoxLayout(addRow);
        addLayout->setContentsMargins(8, 8, 8, 8);
        addLayout->setSpacing(8);
        m_customInput = new QLineEdit;
        m_customInput->setObjectName(u"customInput"_s);
        connect(m_customInput, &QLineEdit::returnPressed, this, [this] { addCustom(); });
        addLayout->addWidget(dsInput(m_customInput, QString()), 1);
        m_addCustom = new DSButton(QString(), [this] { addCustom(); }, addRow);
        m_addCustom->setObjectName(u"addCustom"_s);
        m_addCustom->setSecondary(true);
        m_addCustom->setButtonHeight(48);
        m_addCustom->setFixedWidth(120);
        addLayout->addWidget(m_addCustom);
        listCol->addWidget(addRow);
        auto* card = new DSCard(list);
        card->setPadding(QMargins(0, 4, 0, 4));
        card->setRadius(16);
        page->addBlock(card);

        m_servicesErrorLine = new DSInlineError(QString());
        m_servicesErrorLine->setObjectName(u"servicesError"_s);
        page->addBlock(m_servicesErrorLine);
    }

    // Step 2: where.
    {
        DSPage* page = makePage();
        m_city = new DSField(QString());
        m_city->setObjectName(u"city"_s);
        m_city->setIcon(u"location_city"_s);
        m_city->setText(u"Бишкек"_s);
        page->addBlock(m_city);
        m_address = new DSField(QString());
        m_address->setObjectName(u"address"_s);
        m_address->setOptional(true);
        m_address->setIcon(u"location_on"_s);
        page->addBlock(m_address);
        m_about = new DSField(QString(), 4);
        m_about->setObjectName(u"about"_s);
        m_about->setOptional(true);
        page->addBlock(m_about);
        auto* noteBody = new QWidget;
        auto* noteRow = new QHBoxLayout(noteBody);
        noteRow->setContentsMargins(0, 0, 0, 0);
        noteRow->setSpacing(12);
        noteRow->addWidget(new DSIconView(u"verified_user_outlined"_s, 22, [] { return DS::palette().inkSecondary; }),
                           0, Qt::AlignTop);
        m_reviewNote = label(T::caption);
        m_reviewNote->setColorFn([] { return DS::palette().inkSecondary; });
        noteRow->addWidget(m_reviewNote, 1);
        auto* noteCard = new DSCard(noteBody);
        noteCard->setPadding(QMargins(16, 16, 16, 16));
        page->addBlock(noteCard);
    }

    // The bottom bar.
    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    bottomRow->setSpacing(0);
    m_backButton = new DSButton(QString(), [this] { back(); }, bottom);
    m_backButton->setObjectName(u"back"_s);
    m_backButton->setSecondary(true);
    m_backButton->setFixedWidth(120);
    bottomRow->addWidget(m_backButton);
    m_backGap = new QWidget(bottom);
    m_backGap->setFixedWidth(8);
    bottomRow->addWidget(m_backGap);
    m_primary = new DSButton(QString(), {}, bottom);
    m_primary->setObjectName(u"primary"_s);
    bottomRow->addWidget(m_primary, 1);
    outer->addWidget(bottom);

    // Back on steps 1 and 2 goes one step back; on step 0 it leaves.
    Navigator::setPopGuard(this, [this] {
        if (m_step > 0) {
            back();
            return false;
        }
        return true;
    });

    m_category = industry().categories.value(0);
    render();
}

BusinessApplicationScreen::~BusinessApplicationScreen() = default;

// ---- derived values

const Industry& BusinessApplicationScreen::industry() const
{
    for (const Industry& i : m_industries) {
        if (i.id == m_industryId)
            return i;
    }
    return Industry::beauty();
}

QList<Service> BusinessApplicationScreen::services() const
{
    QList<Service> out;
    for (const Service& s : m_catalog) {
        if (s.industry.id == m_industryId)
            out << s;
    }
    return out;
}

QStringList BusinessApplicationScreen::industryIds() const
{
    QStringList ids;
    for (const Industry& i : m_industries)
        ids << i.id;
    return ids;
}

QStringList BusinessApplicationScreen::serviceIds() const
{
    QStringList ids;
    for (const Service& s : services())
        ids << s.id;
    return ids;
}

int BusinessApplicationScreen::industryColumns() const
{
    return m_tiles->columns();
}

QJsonObject BusinessApplicationScreen::application() const
{
    const QString contactName = m_store.account() ? m_store.account()->name : QString();
    return QJsonObject{
        {u"name"_s, m_name->text().trimmed()},
        {u"kind"_s, m_kind},
        {u"industry"_s, m_industryId},
        {u"category"_s, m_category},
        {u"serviceIds"_s, QJsonArray::fromStringList(m_selectedServiceIds)},
        {u"customServices"_s, QJsonArray::fromStringList(m_customServices)},
        {u"city"_s, m_city->text().trimmed()},
        {u"address"_s, m_address->text().trimmed()},
        {u"description"_s, m_about->text().trimmed()},
        {u"application"_s,
         QJsonObject{{u"contactName"_s, contactName}, {u"staffCount"_s, m_staffCount}, {u"comment"_s, QString()}}},
    };
}

// ---- loading

void BusinessApplicationScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // Right after the first frame.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> BusinessApplicationScreen::load()
{
    QPointer<BusinessApplicationScreen> self(this);
    m_name->setText(m_store.account() ? m_store.account()->name : QString());
    m_category = industry().categories.value(0);
    render();
    QList<Industry> industries;
    QList<Service> catalog;
    bool ok = false;
    try {
        auto task = m_store.api().industries();
        const QJsonObject reply = co_await std::move(task);
        if (!self)
            co_return;
        for (const QJsonValue v : reply.value("industries"_L1).toArray())
            industries << Industry::fromJson(v.toObject());
        Industries known;
        known.replace(industries);
        const ReadContext ctx{known, m_store.clock().now()};
        for (const QJsonValue v : reply.value("catalog"_L1).toArray()) {
            if (!v.isObject())
                throw std::runtime_error("catalogue entry is not an object");
            catalog << Service::fromJson(v.toObject(), ctx);
        }
        ok = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (ok) {
        m_industries = industries.isEmpty() ? m_store.industries().all() : industries;
        m_catalog = catalog;
        m_category = industry().categories.value(0);
    }
    m_loaded = true;
    render();
}

// ---- actions

void BusinessApplicationScreen::chooseIndustry(const QString& id)
{
    m_industryId = id;
    m_selectedServiceIds.clear();
    m_category = industry().categories.value(0);
    render();
}

void BusinessApplicationScreen::toggleService(const QString& id, bool on)
{
    m_selectedServiceIds.removeAll(id);
    if (on)
        m_selectedServiceIds << id;
    m_servicesError.clear();
    render();
}

void BusinessApplicationScreen::addCustom()
{
    const QString text = m_customInput->text().trimmed();
    if (text.isEmpty())
        return;
    if (!m_customServices.contains(text))
        m_customServices << text;
    m_customInput->clear();
    m_servicesError.clear();
    render();
}

void BusinessApplicationScreen::next()
{
    if (m_step == 0) {
        if (m_name->text().trimmed().isEmpty()) {
            m_nameError = tr2(u"Введите название или своё имя"_s, u"Enter a name"_s);
            render();
            return;
        }
        m_nameError.clear();
        goTo(1);
    } else if (m_step == 1) {
        if (m_selectedServiceIds.isEmpty() && m_customServices.isEmpty()) {
            m_servicesError = tr2(u"Отметьте хотя бы одну услугу"_s, u"Pick at least one service"_s);
            render();
            return;
        }
        m_servicesError.clear();
        goTo(2);
    }
}

void BusinessApplicationScreen::back()
{
    if (m_step > 0)
        goTo(m_step - 1);
}

void BusinessApplicationScreen::goTo(int step)
{
    m_step = step;
    m_stack->show(step);
    render();
}

void BusinessApplicationScreen::sendIfValid()
{
    if (m_city->text().trimmed().isEmpty()) {
        m_cityError = tr2(u"Укажите город"_s, u"Enter the city"_s);
        render();
        return;
    }
    m_cityError.clear();
    send();
}

QCoro::Task<> BusinessApplicationScreen::send()
{
    QPointer<BusinessApplicationScreen> self(this);
    m_busy = true;
    render();
    bool sent = false;
    try {
        auto task = m_store.openBusiness(application());
        sent = co_await std::move(task);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (sent) {
        showToast(this, tr2(u"Заявка отправлена. Сообщим, когда её проверят."_s, u"Application sent."_s),
                  ToastKind::success);
        if (Navigator* nav = Navigator::of(this))
            nav->popPage(this, QVariant(true));
    } else {
        showToast(this, tr2(u"Не получилось отправить. Проверьте связь."_s, u"Could not send. Check the connection."_s),
                  ToastKind::error);
    }
}

// ---- rendering

void BusinessApplicationScreen::refresh()
{
    render();
}

void BusinessApplicationScreen::render()
{
    static const QStringList titlesRu{u"Чем вы занимаетесь"_s, u"Какие услуги"_s, u"Где вы работаете"_s};
    static const QStringList titlesEn{u"What you do"_s, u"Services"_s, u"Where"_s};
    m_bar->setTitle(tr2(u"Заявка бизнеса"_s, u"Business application"_s));
    m_header->set(m_step, tr2(titlesRu[m_step], titlesEn[m_step]));

    // Step 0.
    m_industryLabel->setPlain(tr2(u"Сфера"_s, u"Industry"_s));
    syncIndustryTiles();
    m_categoryLabel->setPlain(tr2(u"Направление"_s, u"Category"_s));
    syncCategoryChips();
    m_name->setLabel(tr2(u"Название"_s, u"Name"_s));
    m_name->setHelpText(tr2(u"Так вас увидят клиенты"_s, u"What clients will see"_s));
    m_name->setHint(tr2(u"Салон, клиника или ваше имя"_s, u"Business or your name"_s));
    m_name->setError(m_nameError);
    m_kindLabel->setPlain(tr2(u"Форма"_s, u"Type"_s));
    m_kindChoice->part(0)->set(tr2(u"Организация"_s, u"Company"_s), m_kind == u"organization");
    m_kindChoice->part(1)->set(tr2(u"ИП"_s, u"Sole prop."_s), m_kind == u"individual_entrepreneur");
    m_kindChoice->part(2)->set(tr2(u"Частный"_s, u"Private"_s), m_kind == u"independent");
    m_kindChoice->update();
    m_staffText->setPlain(tr2(u"Сотрудников"_s, u"Staff"_s) + u": "_s + QString::number(m_staffCount));
    m_staffCaption->setPlain(tr2(u"Вместе с вами"_s, u"Including you"_s));
    m_fewer->setTooltip(tr2(u"Меньше"_s, u"Fewer"_s));
    m_fewer->setOnTap(m_staffCount > 1 ? std::function<void()>([this] {
        m_staffCount = qMax(1, m_staffCount - 1);
        render();
    })
                                       : std::function<void()>());
    m_more->setTooltip(tr2(u"Больше"_s, u"More"_s));

    // Step 1.
    m_servicesLine->setPlain(tr2(u"Отметьте, что вы делаете. Цены и длительность настроите после проверки."_s,
                                 u"Tick what you do. Prices and durations come after the review."_s));
    syncServiceRows();
    m_customInput->setPlaceholderText(tr2(u"Своя услуга"_s, u"Own service"_s));
    if (auto* frame = qobject_cast<DSInputFrame*>(m_customInput->parentWidget()))
        frame->setHint(tr2(u"Своя услуга"_s, u"Own service"_s));
    m_addCustom->setLabel(tr2(u"Добавить"_s, u"Add"_s));
    m_servicesErrorLine->setText(m_servicesError);
    m_servicesErrorLine->setVisible(!m_servicesError.isEmpty());

    // Step 2.
    m_city->setLabel(tr2(u"Город"_s, u"City"_s));
    m_city->setError(m_cityError);
    m_address->setLabel(tr2(u"Адрес"_s, u"Address"_s));
    m_address->setHint(tr2(u"Улица, дом, офис"_s, u"Street, building"_s));
    m_about->setLabel(tr2(u"Коротко о себе"_s, u"About"_s));
    m_about->setHint(tr2(u"Опыт, особенности, что важно клиентам"_s, u"Experience and what clients should know"_s));
    m_reviewNote->setPlain(tr2(u"Заявку проверит администратор Ulvo, обычно в течение дня."_s,
                               u"A Ulvo administrator reviews it, usually within a day."_s));

    // The bottom bar.
    m_backButton->setVisible(m_step > 0);
    m_backGap->setVisible(m_step > 0);
    m_backButton->setLabel(tr2(u"Назад"_s, u"Back"_s));
    m_primary->setLabel(m_step < 2 ? tr2(u"Далее"_s, u"Next"_s) : tr2(u"Отправить заявку"_s, u"Send application"_s));
    m_primary->setOnPressed(m_step < 2 ? std::function<void()>([this] { next(); })
                                       : std::function<void()>([this] { sendIfValid(); }));
    m_primary->setLoading(m_busy);
}

void BusinessApplicationScreen::syncIndustryTiles()
{
    const QStringList ids = industryIds();
    if (ids != m_tileIds) {
        m_tileIds = ids;
        qDeleteAll(m_tileById);
        m_tileById.clear();
        QList<DSSelectTile*> tiles;
        for (const QString& id : ids) {
            auto* tile = new DSSelectTile(QString(), QString(), false, [this, id] { chooseIndustry(id); }, m_tiles);
            tile->setObjectName(u"industry_"_s + id);
            m_tileById.insert(id, tile);
            tiles << tile;
        }
        m_tiles->setTiles(tiles);
    }
    for (const Industry& i : m_industries) {
        DSSelectTile* tile = m_tileById.value(i.id);
        if (!tile)
            continue;
        const QString english = i.id.isEmpty() ? i.id : i.id.left(1).toUpper() + i.id.mid(1);
        tile->setLabel(isRussian ? i.title : english);
        tile->setIcon(i.icon());
        tile->setSelected(i.id == m_industryId);
    }
    m_tiles->updateGeometry();
}

void BusinessApplicationScreen::syncCategoryChips()
{
    const QStringList categories = industry().categories;
    m_categoryBlock->setVisible(categories.size() >= 2);
    if (categories != m_chipCategories) {
        m_chipCategories = categories;
        clearLayout(m_categoryRow, 1);
        int at = 0;
        for (const QString& c : categories) {
            auto* chip = new DSChip(c, false, [this, c] {
                m_category = c;
                render();
            });
            chip->setObjectName(u"category_"_s + c);
            m_categoryRow->insertWidget(at++, chip);
        }
    }
    for (int i = 0; i < m_categoryRow->count(); ++i) {
        if (auto* chip = qobject_cast<DSChip*>(m_categoryRow->itemAt(i)->widget()))
            chip->setSelected(chip->accessibleText() == m_category);
    }
}

void BusinessApplicationScreen::syncServiceRows()
{
    const QList<Service> list = services();
    QStringList ids;
    for (const Service& s : list)
        ids << s.id;
    if (ids != m_rowServiceIds) {
        m_rowServiceIds = ids;
        clearLayout(m_serviceRows);
        for (const Service& s : list) {
            const QString id = s.id;
            auto* row = new DSCheckRow(s.title, false, [this, id](bool on) { toggleService(id, on); });
            row->setObjectName(u"service_"_s + id);
            m_serviceRows->addWidget(row);
        }
    }
    for (int i = 0; i < m_serviceRows->count(); ++i) {
        auto* row = static_cast<DSCheckRow*>(m_serviceRows->itemAt(i)->widget());
        row->setValue(m_selectedServiceIds.contains(m_rowServiceIds.value(i)));
    }
    if (m_customServices != m_rowCustom) {
        m_rowCustom = m_customServices;
        clearLayout(m_customRows);
        for (const QString& title : m_customServices) {
            auto* row = new DSCheckRow(title, true, [this, title](bool on) {
                if (!on)
                    m_customServices.removeAll(title);
                render();
            });
            row->setObjectName(u"custom_"_s + title);
            m_customRows->addWidget(row);
        }
    }
}
