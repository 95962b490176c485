#pragma once

// The small views of a place: its list card, the top-rated strip's card, the favourite heart,
// the round logo, and openSalon, which opens a place's page for a client.

#include "core/salon.h"
#include "ui/ds_layout.h"

#include <QtWidgets/QWidget>

class AppStore;
class DSAvatar;
class DSCover;
class DSRating;
class DSText;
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

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int m_size;
    DSAvatar* m_avatar;
};

// The list card: the cover with the heart and the logo, the name and rating, the category and
// locality, the first services and the lowest price. A tap opens the place. It is rebound to
// other places as the list scrolls.
class SalonCard : public DSCard {
    Q_OBJECT
public:
    SalonCard(AppStore& store, QWidget* parent = nullptr);

    void bind(const Salon& salon, double rating, int reviews);
    QString salonId() const { return m_salon.id; }
    FavoriteButton* favorite() const { return m_favorite; }

    // The card's height at any width.
    static int cardHeight();

    QString accessibleText() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    AppStore& m_store;
    Salon m_salon;
    QWidget* m_corners;
    DSCover* m_cover;
    FavoriteButton* m_favorite;
    SalonLogo* m_logo;
    DSText* m_name;
    DSRating* m_rating;
    DSText* m_line;
    DSText* m_services;
    DSText* m_price;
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
