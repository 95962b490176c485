#include "screens/client/explore_screen.h"

#include "core/app_store.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "screens/client/explore_texts.h"
#include "screens/client/place_card_rows.h"
#include "screens/client/salon_cards.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int chipGap = DS::Space::s;
constexpr int featuredGap = DS::Space::m;
constexpr int mapButtonSize = 44;
// The city menu's face: its icon, the space after it and the down arrow; its list's width.
constexpr int faceIcon = 22;
constexpr int faceGap = 6;
constexpr int faceArrow = 24;
constexpr int cityListMinWidth = 240;
constexpr int cityListMaxWidth = 360;
constexpr int cityListRows = 6;
// Placeholder rows while the first catalogue is prepared.
constexpr int loadingRows = 3;
// After a swap, the new catalogue's first frames come before the last one is freed.
constexpr int lastCatalogueFreedAfterMs = 100;

ExploreScreen::MapOpener& mapOpener()
{
    static ExploreScreen::MapOpener opener;
    return opener;
}

// A holder whose one child is made again when what it shows changed.
void replaceChild(QVBoxLayout* layout, QWidget* child)
{
    ui::clearLayout(layout);
    layout->addWidget(child);
    // Shown at once, so the list lays out its blocks with it in this turn.
    child->show();
}

} // namespace

// The city menu's face: the near-me arrow (all cities) or a pin, the choice in the large title
// and a down arrow. A tap opens the list of cities.
class CityMenuButton final : public DSPressable {
public:
    explicit CityMenuButton(QWidget* parent = nullptr) : DSPressable(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(T::largeTitle().font).height())) + DS::Space::xs);
    }

    void setFace(const explore::CityFace& face)
    {
        m_face = face;
        setAccessibleName(face.label);
        update();
    }
    QString label() const { return m_face.label; }
    QString accessibleText() const override { return m_face.label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& c = DS::palette();
        const qreal icon = faceIcon;
        const qreal mid = height() / 2.0;
        DS::paintIcon(p, QRectF(0, mid - icon / 2, icon, icon), m_face.icon, c.accent);
        const TextStyle title = T::largeTitle();
        p.setFont(title.font);
        p.setPen(title.color);
        const qreal arrow = faceArrow;
        const qreal x = icon + faceGap;
        const qreal room = std::max<qreal>(0, width() - x - arrow - DS::Space::xs);
        const QString shown = p.fontMetrics().elidedText(m_face.label, Qt::ElideRight, int(room));
        const qreal textWidth = p.fontMetrics().horizontalAdvance(shown);
        p.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        DS::paintIcon(p, QRectF(x + textWidth + DS::Space::xs, mid - arrow / 2, arrow, arrow), u"keyboard_arrow_down"_s,
                      c.ink);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(-2, -2, 2, 2), DS::Radius::small);
    }

private:
    explore::CityFace m_face;
};

void ExploreScreen::setMapOpener(MapOpener opener)
{
    mapOpener() = std::move(opener);
}

ExploreScreen::ExploreScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"exploreScreen"_s);
    m_list = new DSList;
    m_list->setObjectName(u"exploreList"_s);
    m_list->setBottomPadding(DS::Space::xxl);
    ui::backdropPage(this, m_list);

    m_list->addHeaderBlock(buildHeader());
    m_list->addHeaderBlock(buildSearch());
    m_industries = new DSChipRow;
    m_industries->setObjectName(u"industryChips"_s);
    m_list->addHeaderBlock(m_industries);
    m_categories = new DSChipRow;
    m_categories->setObjectName(u"categoryChips"_s);
    m_list->addHeaderBlock(m_categories);
    for (int r = 0; r < 2; ++r) {
        QScrollBar* bar = (r == 0 ? m_industries : m_categories)->horizontalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this, r] { maybeMoreChips(r); });
        connect(bar, &QScrollBar::rangeChanged, this, [this, r] { maybeMoreChips(r); }, Qt::QueuedConnection);
    }
    m_featured = new QWidget;
    m_featured->setObjectName(u"featured"_s);
    m_featuredLayout = ui::column(m_featured);
    m_list->addHeaderBlock(m_featured);
    m_listHeader = new QWidget;
    m_listHeader->setObjectName(u"listHeader"_s);
    m_listHeaderLayout = ui::column(m_listHeader);
    m_list->addHeaderBlock(m_listHeader);
    m_empty = new QWidget;
    m_empty->setObjectName(u"emptyState"_s);
    m_emptyLayout = ui::column(m_empty);
    m_list->addHeaderBlock(m_empty);
    m_loading = new QWidget;
    m_loading->setObjectName(u"loading"_s);
    QVBoxLayout* loading = ui::column(m_loading);
    for (QWidget* row : skeletonRows(loadingRows))
        loading->addWidget(row);
    m_list->addHeaderBlock(m_loading);
    m_rows = std::make_unique<PlaceCardRows>(
        m_store, m_list, this, [this] { return int(m_results.size()); },
        [this](int row) {
            const qsizetype p = m_results.at(row);
            return PlaceCardRows::Card{m_catalogue.places().at(p), m_catalogue.ratingOf(p),
                                       m_catalogue.reviewCountOf(p)};
        });
    m_list->setDelegate(m_rows.get());
    // Pulling down (or F5, Ctrl+R) runs a pass; the indicator stays until it has finished.
    m_list->setOnRefresh([this] { return m_store.sync(); });
    refresh();
}

ExploreScreen::~ExploreScreen()
{
    m_list->setDelegate(nullptr);
}

QWidget* ExploreScreen::buildHeader()
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    QVBoxLayout* left = ui::column(DS::Space::xxs);
    m_greeting = ui::secondaryText(T::callout);
    m_greeting->setObjectName(u"greeting"_s);
    left->addWidget(m_greeting);
    m_city = new CityMenuButton;
    m_city->setObjectName(u"cityMenu"_s);
    m_city->setOnTap([this] { openCityMenu(); });
    left->addWidget(m_city);
    row->addLayout(left, 1);
    m_mapButton = new DSIconButton(u"map_outlined"_s, [this] { openMap(); });
    m_mapButton->setObjectName(u"mapButton"_s);
    m_mapButton->setCircleSize(mapButtonSize);
    row->addWidget(m_mapButton, 0, Qt::AlignVCenter);
    return w;
}

QWidget* ExploreScreen::buildSearch()
{
    m_search = new DSSearchField(txt::explore::searchHint(isRussian), [this](const QString& text) {
        m_filters.query = text;
        refresh();
    });
    m_search->setObjectName(u"search"_s);
    return m_search;
}

void ExploreScreen::refresh()
{
    const bool ru = isRussian;
    const QList<Salon>& salons = m_store.salons();
    const QList<Review>& reviews = m_store.reviews();
    const QList<Industry>& industries = m_store.industries().all();
    if (!m_hasCatalogue) {
        // Nothing shown yet: placeholders until the first catalogue is there.
        if (!m_preparing || !explore::Catalogue::sameLists(*m_preparing, salons, reviews, industries))
            prepareCatalogue({salons, reviews, industries});
    } else if (m_catalogue.isOf(salons, reviews, industries)) {
        if (m_preparing) {
            // Back to the lists shown: the one being prepared is given up.
            m_preparing.reset();
            ++*m_generation;
        }
    } else if (!m_preparing || !explore::Catalogue::sameLists(*m_preparing, salons, reviews, industries)) {
        prepareCatalogue({salons, reviews, industries});
    }
    m_greeting->setPlain(explore::greeting(m_store.clock().now(), m_store.account(), ru));
    m_mapButton->setTooltip(txt::explore::map(ru));
    m_mapButton->setVisible(bool(mapOpener()));
    m_search->setHint(txt::explore::searchHint(ru));
    m_loading->setVisible(!m_hasCatalogue);
    if (!m_hasCatalogue) {
        // The choices and the text typed meanwhile apply to the catalogue when it comes.
        m_city->setFace(explore::cityFace(m_filters, ru));
        m_featured->hide();
        m_listHeader->hide();
        m_empty->hide();
        return;
    }
    m_listHeader->show();
    const explore::View view = explore::viewOf(m_catalogue, m_filters);

    // The rows first: what the blocks below do may have the list ask for them.
    const bool swapped = m_catalogueSwapped;
    if (m_catalogueSwapped || view.results != m_results) {
        // Rows of another catalogue are other places at the same positions: the list finds its
        // top and current rows again by id.
        m_catalogueSwapped = false;
        m_results = view.results;
        m_list->reset();
    } else if (!m_results.isEmpty()) {
        // Ratings, favourites and texts may have changed: the cards in view are bound again.
        m_list->rowsChanged(0, int(m_results.size()) - 1);
    }

    m_city->setFace(explore::cityFace(m_filters, ru));
    renderChips(view, swapped);
    renderFeatured(view);
    renderListHeader(view);
    renderEmpty(view);
}

// The awaited future is a named local: GCC 12 destroys temporaries of a co_await expression twice.
QCoro::Task<> ExploreScreen::prepareCatalogue(explore::Sources sources)
{
    const QPointer<ExploreScreen> self(this);
    const std::shared_ptr<std::atomic<quint64>> newest = m_generation;
    const quint64 generation = ++*newest;
    m_preparing = sources;
    try {
        // The worker gets copies of the lists and the choices, nothing of the screen or the store;
        // a build a newer one has superseded before it started is skipped.
        QFuture<std::optional<explore::Catalogue>> future = QtConcurrent::run(
            &explore::catalogueThread(),
            [sources, filters = m_filters, shown = m_chipCategories, newest,
             generation]() -> std::optional<explore::Catalogue> {
                if (newest->load() != generation)
                    return std::nullopt;
                return explore::preparedCatalogue(sources, filters, shown);
            });
        std::optional<explore::Catalogue> prepared = co_await future;
        if (!self || !prepared || newest->load() != generation)
            co_return;
        explore::Catalogue last = std::exchange(m_catalogue, std::move(*prepared));
        prepared.reset();
        m_preparing.reset();
        m_hasCatalogue = true;
        m_catalogueSwapped = true;
        refresh();
        // Tens of thousands of places take milliseconds to free: the last catalogue goes on the
        // worker, which holds its only copy, once the new one has been laid out and painted (the
        // two would slow each other down).
        QTimer::singleShot(lastCatalogueFreedAfterMs, [gone = std::move(last)]() mutable {
            explore::catalogueThread().start([held = std::move(gone)]() mutable {
                const explore::Catalogue freed = std::move(held);
            });
        });
    } catch (...) {
        // Not made: the next change asks again.
        if (self && newest->load() == generation)
            m_preparing.reset();
    }
}

void ExploreScreen::renderChips(const explore::View& view, bool swapped)
{
    const bool ru = isRussian;
    m_chips[0] = explore::industryChips(view.industries, m_filters, ru);
    // The categories grow with the catalogue: their chips are worked out again only when the offer
    // or the language changed, never for a keystroke. A catalogue prepared on the worker gives
    // categories equal to those shown as that same list, so after a swap only that is asked.
    const bool sameOffer = swapped ? view.categories.size() == m_chipCategories.size()
                                         && view.categories.constData() == m_chipCategories.constData()
                                   : view.categories == m_chipCategories;
    const bool sameCategories = sameOffer && ru == m_chipsRussian && !m_chips[1].isEmpty();
    if (sameCategories) {
        for (explore::Chip& c : m_chips[1])
            c.selected = c.value == m_filters.category;
    } else {
        // Their chips are worked out batch by batch as they are made.
        m_chipCategories = view.categories;
        m_chipsRussian = ru;
        m_chips[1].clear();
    }
    DSChipRow* chipRows[2] = {m_industries, m_categories};
    for (int r = 0; r < 2; ++r) {
        const QList<explore::Chip>& chips = m_chips[r];
        // Other categories are other labels; the few industry chips compare by what they show.
        bool same = sameCategories;
        if (r == 0) {
            QList<std::pair<QString, QString>> faces;
            for (const explore::Chip& c : chips)
                faces.append({c.label, c.icon});
            same = !m_industryChipsMemo.changed(std::move(faces));
        }
        if (same) {
            // The same chips: only the selection moves (a chip is never replaced in its own tap).
            const QList<QWidget*> views = chipRows[r]->childViews();
            for (qsizetype i = 0, c = 0; i < views.size() && c < chips.size(); ++i) {
                if (auto* chip = qobject_cast<DSChip*>(views.at(i)))
                    chip->setSelected(chips.at(c++).selected);
            }
            continue;
        }
        m_chipsShown[r] = 0;
        m_chipsWidth[r] = 0;
        chipRows[r]->setChildren({});
        moreChips(r);
    }
}

void ExploreScreen::moreChips(int r)
{
    // The categories grow with the catalogue: chips are made a batch at a time, as the row is
    // scrolled towards its end. A batch reaches three widths of the row past what it shows (the
    // screen's width while the row has none yet), so that a new offer makes few chips at once.
    constexpr int batch = 24;
    DSChipRow* row = r == 0 ? m_industries : m_categories;
    const int from = m_chipsShown[r];
    int to = std::min(chipCount(r), from + batch);
    if (from >= to)
        return;
    if (r == 1) {
        m_chips[1] += explore::categoryChips(m_chipCategories, m_filters, m_chipsRussian,
                                             [](const QString& t) { return DS::iconFor(t); }, from, to - from);
    }
    const int reach = row->scrollOffset() + 3 * std::max(row->width(), width());
    const QList<explore::Chip>& chips = m_chips[r];
    QList<QWidget*> made;
    made.reserve(2 * (to - from));
    for (int i = from; i < to; ++i) {
        if (i > from && m_chipsWidth[r] >= reach) {
            to = i;
            break;
        }
        const explore::Chip& c = chips.at(i);
        if (i > 0) {
            auto* gap = new QWidget;
            gap->setFixedWidth(chipGap);
            made.append(gap);
        }
        auto* chip = new DSChip(c.label, c.selected, chipTap(r, c.value));
        chip->setIcon(c.icon);
        chip->setObjectName((r == 0 ? u"industry_"_s : u"category_"_s) + c.value.value_or(u"all"_s));
        made.append(chip);
        m_chipsWidth[r] += (i > 0 ? chipGap : 0) + chip->sizeHint().width();
    }
    m_chipsShown[r] = to;
    if (r == 1)
        m_chips[1].resize(to);
    row->addChildren(made);
}

int ExploreScreen::chipCount(int r) const
{
    // No chips before the first catalogue.
    if (!m_hasCatalogue)
        return 0;
    return r == 0 ? int(m_chips[0].size()) : int(m_chipCategories.size()) + 1;
}

void ExploreScreen::maybeMoreChips(int r)
{
    DSChipRow* row = r == 0 ? m_industries : m_categories;
    // By the width the chips take: the scroll range lags behind until the row is laid out again.
    if (m_chipsShown[r] < chipCount(r) && m_chipsWidth[r] - row->width() - row->scrollOffset() < 2 * row->width())
        moreChips(r);
}

std::function<void()> ExploreScreen::chipTap(int r, const std::optional<QString>& value)
{
    if (r == 0) {
        return [this, value] {
            std::optional<Industry> chosen;
            if (value) {
                for (const Industry& i : m_catalogue.industriesIn(m_filters.city))
                    if (i.id == *value)
                        chosen = i;
            }
            explore::chooseIndustry(m_filters, chosen);
            refresh();
        };
    }
    return [this, value] {
        explore::chooseCategory(m_filters, value);
        refresh();
    };
}

void ExploreScreen::renderFeatured(const explore::View& view)
{
    const bool shown = view.browsing && !view.featured.isEmpty();
    QStringList ids;
    QList<double> ratings;
    for (const qsizetype p : view.featured) {
        ids.append(m_catalogue.places().at(p).id);
        ratings.append(m_catalogue.ratingOf(p));
    }
    m_featuredIds = shown ? ids : QStringList();
    m_featured->setVisible(shown);
    if (!shown || !m_featuredMemo.changed({isRussian, ids, ratings}))
        return;
    auto* block = new QWidget;
    QVBoxLayout* col = ui::column(block, DS::Space::m);
    col->addWidget(new DSSectionHeader(txt::explore::topRated(isRussian)));
    QList<QWidget*> cards;
    for (qsizetype i = 0; i < view.featured.size(); ++i) {
        const qsizetype p = view.featured.at(i);
        if (i > 0) {
            auto* gap = new QWidget;
            gap->setFixedWidth(featuredGap);
            cards.append(gap);
        }
        auto* card = new FeaturedCard(m_store, m_catalogue.places().at(p), m_catalogue.ratingOf(p));
        card->setObjectName(u"featured_"_s + m_catalogue.places().at(p).id);
        cards.append(card);
    }
    auto* strip = new DSChipRow(cards);
    strip->setFixedHeight(FeaturedCard::cardHeight);
    col->addWidget(strip);
    replaceChild(m_featuredLayout, block);
}

void ExploreScreen::renderListHeader(const explore::View& view)
{
    const explore::ListHeader h = explore::listHeader(view, isRussian);
    const bool map = bool(mapOpener());
    if (!m_headerMemo.changed({h.title, map ? h.action : QString()}))
        return;
    auto* header = map ? new DSSectionHeader(h.title, h.action, [this] { openMap(); }) : new DSSectionHeader(h.title);
    header->setObjectName(u"listTitle"_s);
    header->setAccessibleName(h.title);
    m_list->setAccessibleName(h.title);
    replaceChild(m_listHeaderLayout, header);
}

void ExploreScreen::renderEmpty(const explore::View& view)
{
    const std::optional<explore::EmptyState> e = explore::emptyStateOf(view, isRussian);
    m_empty->setVisible(e.has_value());
    if (!e)
        return;
    if (!m_emptyMemo.changed({e->icon, e->title, e->text, e->action}))
        return;
    auto* empty = new DSEmpty(e->icon, e->title, e->text, e->action, [this] {
        explore::resetFilters(m_filters);
        m_search->lineEdit()->clear();
        refresh();
    });
    if (empty->actionButton())
        empty->actionButton()->setObjectName(u"resetFilters"_s);
    replaceChild(m_emptyLayout, empty);
}

void ExploreScreen::openCityMenu()
{
    const QList<explore::CityEntry> entries = explore::cityMenu(m_catalogue.cities(), isRussian);
    QList<DSPickerEntry> shown;
    int current = 0;
    for (int i = 0; i < entries.size(); ++i) {
        shown.append({entries.at(i).label, {}});
        if (entries.at(i).city == m_filters.city)
            current = i;
    }
    auto* popup = new DSPickerPopup(shown, current, m_city->label(), m_city);
    popup->setObjectName(u"cityPopup"_s);
    connect(popup, &DSPickerPopup::chosen, this, [this, popup, entries](int index) {
        popup->close();
        if (index < 0 || index >= entries.size())
            return;
        explore::chooseCity(m_filters, entries.at(index).city);
        refresh();
    });
    const int rows = std::min<int>(int(shown.size()), cityListRows);
    const int w = std::max(cityListMinWidth, std::min(m_city->width(), cityListMaxWidth));
    popup->setGeometry(QRect(m_city->mapToGlobal(QPoint(0, m_city->height() + DS::Space::xs)),
                             QSize(w, rows * DS::Height::touch + DS::Space::s)));
    popup->show();
}

void ExploreScreen::openMap()
{
    if (mapOpener())
        mapOpener()(this, results());
}

QList<Salon> ExploreScreen::results() const
{
    QList<Salon> out;
    out.reserve(m_results.size());
    for (const qsizetype p : m_results)
        out.append(m_catalogue.places().at(p));
    return out;
}

QStringList ExploreScreen::resultIds() const
{
    QStringList out;
    for (const qsizetype p : m_results)
        out.append(m_catalogue.places().at(p).id);
    return out;
}
