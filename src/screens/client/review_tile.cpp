/*
 * Draws one review as a card and keeps it in step with the store. The constructor builds the
 * widgets once, with empty contents; render() then looks up the record by id and writes it into
 * them, and can be called again after each store change. The safety menu and the photo widgets are
 * made on demand during rendering and reused afterwards.
 */
#include "screens/client/review_tile.h"

#include "core/app_store.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_marks.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_wrap.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "screens/client/review_rules.h"
#include "screens/client/review_texts.h"
#include "screens/common/safety_menu.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A record with nothing but its id, for a tile made from an id alone: render() replaces it if the
// store has the review, otherwise the tile stays blank.
Review withId(const QString& id)
{
    Review r;
    r.id = id;
    return r;
}

} // namespace

ReviewTile::ReviewTile(AppStore& store, const QString& reviewId, QWidget* parent)
    : ReviewTile(store, withId(reviewId), parent)
{
}

ReviewTile::ReviewTile(AppStore& store, Review review, QWidget* parent)
    : QWidget(parent), m_store(store), m_review(std::move(review))
{
    setObjectName(u"reviewTile"_s);
    auto* outer = ui::column(this);
    outer->setContentsMargins(0, 0, 0, spaceBelow);
    auto* body = new QWidget;
    auto* column = ui::column(body, DS::Space::s);
    column->addWidget(buildHeader());
    m_comment = ui::wrappedText(T::body, body);
    m_comment->setObjectName(u"reviewComment"_s);
    column->addWidget(m_comment);
    m_photoWrap = new DSWrap(photoGap, body);
    m_photoWrap->setObjectName(u"reviewPhotos"_s);
    column->addWidget(m_photoWrap);
    m_card = new DSCard(body, this);
    outer->addWidget(m_card);
    render();
}

QWidget* ReviewTile::buildHeader()
{
    auto* header = new QWidget;
    m_header = ui::row(header, DS::Space::m);
    m_avatar = new DSAvatar(QString(), avatarSize, header);
    m_header->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* who = ui::column(DS::Space::xxs);
    m_name = new DSText(QString(), T::captionBold, header);
    m_name->setObjectName(u"reviewAuthor"_s);
    m_name->setMaxLines(1);
    m_meta = new DSText(QString(), T::micro, header);
    m_meta->setObjectName(u"reviewMeta"_s);
    m_meta->setColorFn([] { return DS::palette().inkSecondary; });
    m_meta->setWordWrap(true);
    who->addWidget(m_name);
    who->addWidget(m_meta);
    m_header->addLayout(who, 1);
    m_stars = new DSStars(0, starSize, header);
    m_header->addWidget(m_stars, 0, Qt::AlignVCenter);
    return header;
}

// Asks isHidden() and not isVisible(): an offered menu counts even while the tile itself is not on
// screen yet.
SafetyMenu* ReviewTile::menu() const { return m_menu && !m_menu->isHidden() ? m_menu : nullptr; }

void ReviewTile::render()
{
    // With no match the last known record stays, so a review that leaves the store does not blank
    // its tile.
    for (const Review& r : m_store.reviews()) {
        if (r.id == m_review.id) {
            m_review = r;
            break;
        }
    }
    m_avatar->setName(m_review.clientName);
    m_name->setPlain(m_review.clientName);
    m_meta->setPlain(reviewMetaLine(m_store, m_review, isRussian));
    m_stars->setStars(m_review.stars);
    m_comment->setPlain(m_review.comment);
    m_comment->setVisible(!m_review.comment.isEmpty());

    const bool offered = reviewTileShowsMenu(m_store);
    // The menu is made the first time it is offered and goes after the stars, which is why the
    // header's layout is kept. Later it is only hidden or shown, and its settings follow the
    // current record.
    if (offered && !m_menu) {
        m_menu = new SafetyMenu(m_store, reviewSafety(m_review), this);
        m_header->addWidget(m_menu, 0, Qt::AlignVCenter);
    } else if (m_menu) {
        m_menu->setSettings(reviewSafety(m_review));
    }
    if (m_menu) {
        m_menu->setVisible(offered);
        // Says whose review it acts on.
        m_menu->setTooltip(txt::review::menuOf(m_review.clientName));
    }
    syncPhotos();
}

void ReviewTile::syncPhotos()
{
    // Must come before the early return: a first render without photos finds both lists empty and
    // returns, yet the wrap still has to be hidden.
    m_photoWrap->setVisible(!m_review.photos.isEmpty());
    if (m_review.photos == m_shownPhotos)
        return;
    m_shownPhotos = m_review.photos;
    // Widgets are dropped from the end, so those left keep the index they captured: going from 5
    // photos to 3 removes indexes 4 and 3.
    while (m_photos.size() > m_shownPhotos.size())
        ui::retire(m_photos.takeLast());
    while (m_photos.size() < m_shownPhotos.size()) {
        const int index = int(m_photos.size());
        // The tap captures a position, not a picture, and opens whatever list is shown at that
        // moment. The bounds check covers a widget that outlives a shortened list.
        auto* photo = new DSPhoto(QString(), photoSize, [this, index] {
            if (index < m_shownPhotos.size())
                showPhotos(this, m_shownPhotos, index);
        }, m_photoWrap);
        photo->show();
        m_photos.append(photo);
    }
    // Reused widgets get their address again too, since the photo at a position may have changed
    // while the count did not.
    for (int i = 0; i < m_photos.size(); ++i)
        m_photos.at(i)->setUrl(m_shownPhotos.at(i));
    m_photoWrap->setWidgets({m_photos.begin(), m_photos.end()});
}
