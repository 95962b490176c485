#pragma once

// The client's Explore tab: the greeting and the city menu, the search field, the industry and
// category chips, the top-rated strip while browsing, and the matching places as cards painted by
// a virtualised list (favourite buttons only for the cards in view), or the empty state with its
// reset.

#include "kit/list/ds_list.h"
#include "kit/memo.h"
#include "screens/client/explore_logic.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

class AppStore;
class DSChipRow;
class DSEmpty;
class DSIconButton;
class DSSearchField;
class DSText;
class QVBoxLayout;
class PlaceCardRows;

class ExploreScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExploreScreen(AppStore& store, QWidget* parent = nullptr);
    ~ExploreScreen() override;

    // The places of the list, in order (after the last render).
    QList<Salon> results() const;
    QStringList resultIds() const;
    QStringList featuredIds() const { return m_featuredIds; }
    const explore::Filters& filters() const { return m_filters; }
    DSList* list() const { return m_list; }
    // Placeholders shown until the first catalogue has been prepared.
    bool isLoading() const { return !m_hasCatalogue; }

    // The map page for a list of places; none until the map is there (its buttons stay hidden).
    using MapOpener = std::function<void(QWidget* context, const QList<Salon>& salons)>;
    static void setMapOpener(MapOpener opener);

public Q_SLOTS:
    // Store → widgets; no I/O. Inputs, scroll and focus survive. A changed catalogue is prepared
    // off the event loop; until it is there the list shows the last one (placeholders before the
    // first).
    void refresh();

private:
    QCoro::Task<> prepareCatalogue(explore::Sources sources);
    QWidget* buildHeader();
    QWidget* buildSearch();
    // `swapped`: the view is of a catalogue just swapped in.
    void renderChips(const explore::View& view, bool swapped);
    void moreChips(int row);
    void maybeMoreChips(int row);
    // The chips of the row, made or not.
    int chipCount(int row) const;
    std::function<void()> chipTap(int row, const std::optional<QString>& value);
    void renderFeatured(const explore::View& view);
    void renderListHeader(const explore::View& view);
    void renderEmpty(const explore::View& view);
    void openCityMenu();
    void openMap();

    AppStore& m_store;
    explore::Filters m_filters;
    explore::Catalogue m_catalogue;
    bool m_hasCatalogue = false;
    // The catalogue swapped since the list was last reset.
    bool m_catalogueSwapped = false;
    // What the newest catalogue asked for is made of, while it is being prepared.
    std::optional<explore::Sources> m_preparing;
    // The newest catalogue asked for; an older one still being prepared is given up.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    QList<qsizetype> m_results;
    QStringList m_featuredIds;
    // What the blocks were last made from: the top-rated strip (language, places and ratings), the
    // list's title and action, the empty state, and the industry chips' labels and icons.
    ui::Memo<std::tuple<bool, QStringList, QList<double>>> m_featuredMemo;
    ui::Memo<std::pair<QString, QString>> m_headerMemo;
    ui::Memo<std::tuple<QString, QString, QString, QString>> m_emptyMemo;
    ui::Memo<QList<std::pair<QString, QString>>> m_industryChipsMemo;
    // The chips of the industry row and those made of the category row, and how many of each
    // are made so far.
    QList<explore::Chip> m_chips[2];
    int m_chipsShown[2] = {0, 0};
    // How wide the chips made so far are, gaps included.
    int m_chipsWidth[2] = {0, 0};
    // What the category chips were made from.
    QStringList m_chipCategories;
    bool m_chipsRussian = true;

    DSList* m_list;
    // The result cards.
    std::unique_ptr<PlaceCardRows> m_rows;
    DSText* m_greeting = nullptr;
    class CityMenuButton* m_city = nullptr;
    DSIconButton* m_mapButton = nullptr;
    DSSearchField* m_search = nullptr;
    DSChipRow* m_industries = nullptr;
    DSChipRow* m_categories = nullptr;
    QWidget* m_featured = nullptr;
    QVBoxLayout* m_featuredLayout = nullptr;
    QWidget* m_listHeader = nullptr;
    QVBoxLayout* m_listHeaderLayout = nullptr;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_emptyLayout = nullptr;
    QWidget* m_loading = nullptr;
};
