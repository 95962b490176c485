#pragma once

// The card of one review on the place and master pages: the author's initials, name and a line
// with the date and the master, the stars, the comment, the photos and, for a signed-in client,
// the report-and-hide menu. It keeps the review's id and reads the record from the store on
// every render (the record it was made with while the store has none).
//
//     auto* tile = new ReviewTile(store, review.id, this);   // render() on store changes

#include "core/review.h"

#include <QtWidgets/QWidget>

class AppStore;
class DSAvatar;
class DSCard;
class DSPhoto;
class DSStars;
class DSText;
class DSWrap;
class SafetyMenu;
class QHBoxLayout;

class ReviewTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int avatarSize = 34;
    static constexpr int starSize = 14;
    static constexpr int photoSize = 72;
    static constexpr int photoGap = 6;
    static constexpr int spaceBelow = 10;

    ReviewTile(AppStore& store, Review review, QWidget* parent = nullptr);
    ReviewTile(AppStore& store, const QString& reviewId, QWidget* parent = nullptr);

    QString reviewId() const { return m_review.id; }
    const Review& review() const { return m_review; }
    void render();

    DSText* nameLabel() const { return m_name; }
    DSText* metaLabel() const { return m_meta; }
    DSText* commentLabel() const { return m_comment; }
    DSStars* starsMark() const { return m_stars; }
    // The menu while it is offered, else nullptr.
    SafetyMenu* menu() const;
    QList<DSPhoto*> photos() const { return m_photos; }

private:
    QWidget* buildHeader();
    void syncPhotos();

    AppStore& m_store;
    Review m_review;
    DSCard* m_card = nullptr;
    DSAvatar* m_avatar = nullptr;
    DSText* m_name = nullptr;
    DSText* m_meta = nullptr;
    DSStars* m_stars = nullptr;
    QHBoxLayout* m_header = nullptr;
    SafetyMenu* m_menu = nullptr;
    DSText* m_comment = nullptr;
    DSWrap* m_photoWrap = nullptr;
    QList<DSPhoto*> m_photos;
    QStringList m_shownPhotos;
};
