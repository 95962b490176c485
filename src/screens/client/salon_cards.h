#pragma once

// The small views of a place: its list card, the top-rated strip's card, the favourite heart,
// the round logo, and openSalon, which opens a place's page for a client.

#include "core/salon.h"
#include "kit/layout/ds_layout.h"
#include "kit/list/ds_list.h"
#include "kit/pictures/data_image.h"
#include "screens/client/place_logic.h"

#include <QtWidgets/QWidget>

class AppStore;
class DSAvatar;
class DSCover;
class QVariantAnimation;

// Pushes the client view of the place's page on the context's navigator; nobody waits for it.
void openSalon(AppStore& store, QWidget* context, const Salon& salon);

// The heart on a white disc: a filled rose heart for a favourite, an outline otherwise. A tap
// toggles the favourite and never reaches the view under it.
class FavoriteButton : public DSPressable {
    Q_OBJECT
public:
    FavoriteButton(AppStore& store, const QString& salonId, QWidget* parent = nullptr);

    void setSalonId(const QString& salonId);
    QString salonId() const { return m_salonId; }
    // Re-reads the favourites.
    void refresh();
    bool isOn() const { return m_on; }

    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State& state) const override;

    QSize sizeHint() const override { return {side, side}; }

    // 14 around a 20 px heart.
    static constexpr int side = 48;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void toggle();
    void paintLook(QPainter& painter) const;

    AppStore& m_store;
    QString m_salonId;
    bool m_on = false;
    // 0 → 1 over the change's animation; the disc swells and settles.
    qreal m_pop = 1;
    QVariantAnimation* m_anim;
};

// The place's logo (initials on the name's tone without one) in a white ring with a soft shadow.
class SalonLogo : public QWidget {
    Q_OBJECT
public:
    SalonLogo(const Salon& salon, int size, QWidget* parent = nullptr);

    void setSalon(const Salon& salon);
    DSAvatar* avatar() const { return m_avatar; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The ring and its shadow for an avatar of size px whose top left corner is at avatar.
    static void paintRing(QPainter& painter, const QPointF& avatar, int size);
    // How far the ring and its shadow stand out of the avatar on the left and at the top.
    static constexpr int ringMargin = 5;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int m_size;
    DSAvatar* m_avatar;
};

// The list card, painted by the list that shows it in one pass: the cover with the logo, the name
// and rating, the category and locality, the first services and the lowest price, on a card. The
// favourite heart is a real control laid over it at favoriteRect(). A card follows the pictures of
// the place it is bound to (it is rebound to other places as the list scrolls) and repaints the
// widget it is given as they arrive.
class SalonCard {
public:
    explicit SalonCard(QWidget* owner);
    ~SalonCard();
    SalonCard(const SalonCard&) = delete;
    SalonCard& operator=(const SalonCard&) = delete;

    void bind(const Salon& salon, double rating, int reviews);
    QString salonId() const { return m_id; }

    // The card's height at any width.
    static int cardHeight();
    // Where the favourite heart sits on a card painted over card.
    static QRect favoriteRect(const QRect& card);
    // What a screen reader reads for a card: the name, the rating, the category and locality, the
    // services and the price.
    static QString accessibleText(const place::CardText& text);

    // Paints the card over rect (cardHeight() tall) in the row's state: hover and press ink, the
    // focus ring. Without a state the card comes from a small cache of painted cards.
    void paint(QPainter& painter, const QRect& rect, const DSListRowState& state);

private:
    void paintFresh(QPainter& painter, const QRect& rect, const DSListRowState& state);

    QString m_id;
    place::CardText m_text;
    QSize m_ratingSize;
    PictureLink m_cover;
    PictureLink m_logo;
    // What the bound place shows, for the cache of painted cards.
    size_t m_textHash = 0;
    // What the texts were worked out from.
    struct Bound {
        Salon salon;
        double rating = 0;
        int reviews = 0;
        bool russian = false;
    };
    std::optional<Bound> m_bound;
};

// The top-rated strip's card: the cover under a darkening gradient, the logo, the star rating,
// the name and the category; one button for screen readers.
class FeaturedCard : public DSPressable {
    Q_OBJECT
public:
    FeaturedCard(AppStore& store, const Salon& salon, double rating, QWidget* parent = nullptr);

    QString salonId() const { return m_salon.id; }

    QString accessibleText() const override { return m_label; }
    bool accessibleMergesChildren() const override { return true; }

    static constexpr int cardWidth = 240;
    static constexpr int cardHeight = 170;

private:
    Salon m_salon;
    QString m_label;
    DSCover* m_cover;
};
