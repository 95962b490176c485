#include "screens/client/salon_cards.h"

#include "core/app_store.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/haptics.h"
#include "kit/layout/ds_compose.h"
#include "kit/pictures/ds_picture.h"
#include "screens/client/place_logic.h"
#include "screens/client/salon_screen.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The heart and the logo ring look the same in both themes: they sit on pictures.
const QColor rose(0xC2, 0x25, 0x5C);
const QColor white(Qt::white);
const QColor black(Qt::black);

constexpr int coverHeight = 130;
constexpr int listLogo = 52;
constexpr int featuredLogo = 44;
constexpr int heartSize = 20;

// A see-through picture of a logical size, for drawing once and showing many times.
QPixmap clearPixmap(const QSizeF& size, qreal dpr)
{
    QPixmap pm((size * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

// Paints the page's background into the corners outside the rounded rectangle of rect, over what
// paints square there (a cover at the top of a card), then the card's own hairline, which the cover
// covered, and the card's focus ring.
void paintCardCorners(QPainter& p, const QRectF& rect, qreal radius, bool focusRing)
{
    // Subtracting paths costs more than painting them: once per size.
    static QPainterPath corners;
    static QSizeF cornersSize;
    static qreal cornersRadius = -1;
    if (cornersSize != rect.size() || cornersRadius != radius) {
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(), rect.size()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(QPointF(), rect.size()), radius, radius);
        corners = outside.subtracted(inside);
        cornersSize = rect.size();
        cornersRadius = radius;
    }
    p.save();
    p.translate(rect.topLeft());
    p.fillPath(corners, DS::palette().background);
    p.restore();
    p.setPen(QPen(DS::palette().hairline, 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(0.3, 0.3, -0.3, -0.3), radius, radius);
    if (focusRing)
        DS::paintFocusRing(p, rect.adjusted(2, 2, -2, -2), radius - 2);
}

// What a list card of a size shows in every theme's state alike, drawn once: the card on the
// page (the shadow, the surface, the border and the corners), and the corners alone, to lie over
// the square cover.
struct CardFrame {
    QPixmap card;
    QPixmap coverCorners;
};

const CardFrame& cardFrame(const QSize& size, qreal dpr)
{
    static CardFrame frame;
    static QSize frameSize;
    static qreal frameDpr = 0;
    static QRgb frameBackground = 0;
    static QRgb frameSurface = 0;
    const Palette& pal = DS::palette();
    if (frameSize == size && frameDpr == dpr && frameBackground == pal.background.rgba()
        && frameSurface == pal.surface.rgba())
        return frame;
    frameSize = size;
    frameDpr = dpr;
    frameBackground = pal.background.rgba();
    frameSurface = pal.surface.rgba();
    const QRectF box{QPointF(), QSizeF(size)};
    frame.card = clearPixmap(QSizeF(size), dpr);
    frame.card.fill(pal.background);
    {
        QPainter fp(&frame.card);
        fp.setRenderHint(QPainter::Antialiasing);
        DSCard::paintFrame(fp, box, DS::Radius::card, pal.hairline, 0.6, 0, false);
        paintCardCorners(fp, box, DS::Radius::card, false);
    }
    frame.coverCorners = clearPixmap(QSizeF(size.width(), coverHeight), dpr);
    {
        QPainter cp(&frame.coverCorners);
        cp.setRenderHint(QPainter::Antialiasing);
        paintCardCorners(cp, box, DS::Radius::card, false);
    }
    return frame;
}

// The corners of paintCardCorners() over children that paint square, with the owner's focus ring.
class RoundCorners final : public QWidget {
public:
    RoundCorners(qreal radius, DSPressable* owner, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The owner's own repaint skips what its opaque cover hides, this included: the ring
        // follows the owner's focus here.
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_owner && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardCorners(p, QRectF(rect()), m_radius, m_owner && m_owner->showsFocusRing());
    }

private:
    qreal m_radius;
    const DSPressable* m_owner;
};

} // namespace

void openSalon(AppStore& store, QWidget* context, const Salon& salon)
{
    const place::PageArgs args = place::openSalonArgs(salon);
    pushSalonScreen(store, context, args.salon, args.ownerView);
}

// ---- FavoriteButton ----

FavoriteButton::FavoriteButton(AppStore& store, const QString& salonId, QWidget* parent)
    : DSPressable(parent), m_store(store), m_salonId(salonId), m_anim(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    setOnTap([this] { toggle(); });
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pop = v.toReal();
        update();
    });
    m_on = m_store.favorites().contains(m_salonId);
    setToolTip(place::favoriteOf(m_on, isRussian).tooltip);
}

void FavoriteButton::setSalonId(const QString& salonId)
{
    m_salonId = salonId;
    m_anim->stop();
    m_pop = 1;
    m_on = m_store.favorites().contains(m_salonId);
    setToolTip(place::favoriteOf(m_on, isRussian).tooltip);
    update();
}

void FavoriteButton::refresh()
{
    const bool on = m_store.favorites().contains(m_salonId);
    if (on != m_on) {
        m_on = on;
        m_anim->stop();
        m_anim->setDuration(DS::motion(200));
        m_anim->start();
    }
    setToolTip(place::favoriteOf(m_on, isRussian).tooltip);
    update();
}

void FavoriteButton::toggle()
{
    Haptics::instance().selectionClick();
    // The store notifies, and every heart of the place follows.
    m_store.toggleFavorite(m_salonId);
    refresh();
}

QString FavoriteButton::accessibleText() const { return place::favoriteOf(m_on, isRussian).tooltip; }

void FavoriteButton::addAccessibleState(QAccessible::State& state) const
{
    DSPressable::addAccessibleState(state);
    state.selectable = true;
    state.selected = m_on;
}

void FavoriteButton::mousePressEvent(QMouseEvent* e)
{
    DSPressable::mousePressEvent(e);
    e->accept();
}

void FavoriteButton::mouseReleaseEvent(QMouseEvent* e)
{
    DSPressable::mouseReleaseEvent(e);
    e->accept();
}

void FavoriteButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_pop >= 1 && !isHovered() && !isPressedDown() && !showsFocusRing()) {
        // At rest it looks the same in both themes: drawn once per state and pixel ratio (lists
        // repaint their hearts at every scroll step).
        const qreal dpr = devicePixelRatioF();
        static QHash<QPair<bool, qreal>, QPixmap> looks;
        QPixmap& look = looks[{m_on, dpr}];
        if (look.isNull()) {
            look = clearPixmap(QSizeF(size()), dpr);
            QPainter lp(&look);
            paintLook(lp);
        }
        p.drawPixmap(QPointF(0, 0), look);
        return;
    }
    paintLook(p);
}

void FavoriteButton::paintLook(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // The disc swells by a tenth at the middle of a change.
    const qreal swell = 1 + 0.1 * std::sin(m_pop * M_PI);
    const qreal d = (heartSize + 2 * 10) * swell;
    const QRectF disc(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    QPainterPath shape;
    shape.addEllipse(disc);
    p.fillPath(shape, DS::alpha(white, 0.85));
    paintInkLayer(p, shape, black);
    const qreal h = heartSize * swell;
    const QRectF heart(width() / 2.0 - h / 2, height() / 2.0 - h / 2, h, h);
    const place::FavoriteLook look = place::favoriteOf(m_on, isRussian);
    DS::paintIcon(p, heart, look.icon, m_on ? rose : DS::alpha(black, 0.87));
    if (showsFocusRing())
        DS::paintFocusRing(p, disc.adjusted(-2, -2, 2, 2), d / 2 + 2);
}

// ---- SalonLogo ----

SalonLogo::SalonLogo(const Salon& salon, int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_avatar(new DSAvatar(salon.name, size, salon.logo.value_or(QString()), this))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SalonLogo::setSalon(const Salon& salon)
{
    m_avatar->setName(salon.name);
    m_avatar->setPhotoUrl(salon.logo.value_or(QString()));
}

// Room for the ring and the shadow around the avatar.
QSize SalonLogo::sizeHint() const { return {m_size + 2 * ringMargin, m_size + 2 * ringMargin + 2}; }

void SalonLogo::resizeEvent(QResizeEvent*) { m_avatar->move(ringMargin, ringMargin); }

void SalonLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintRing(p, QPointF(ringMargin, ringMargin), m_size);
}

void SalonLogo::paintRing(QPainter& p, const QPointF& avatar, int size)
{
    // The ring and its shadow look the same in both themes: drawn once per size and pixel ratio.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize box(size + 2 * ringMargin, size + 2 * ringMargin + 2);
    static QHash<QPair<int, qreal>, QPixmap> rings;
    QPixmap& ring = rings[{size, dpr}];
    if (ring.isNull()) {
        ring = clearPixmap(QSizeF(box), dpr);
        QPainter rp(&ring);
        rp.setRenderHint(QPainter::Antialiasing);
        const qreal width = 2.5;
        const QRectF disc(ringMargin - width, ringMargin - width, size + 2 * width, size + 2 * width);
        DS::paintSoftShadow(rp, disc, 0.20, 2, 6);
        rp.setPen(Qt::NoPen);
        rp.setBrush(white);
        rp.drawEllipse(disc);
    }
    p.drawPixmap(avatar - QPointF(ringMargin, ringMargin), ring);
}

// ---- SalonCard ----

namespace {

int lineHeight(const TextStyle& style) { return QFontMetrics(style.font).height(); }

constexpr qint64 paintedBudget = 24LL * 1024 * 1024;

// What a card paints without a state: equal keys paint the same pixels.
struct PaintedKey {
    QString id;
    size_t text;
    QSize size;
    qreal dpr;
    bool dark;
    bool russian;
    qint64 cover;
    qint64 logo;

    bool operator==(const PaintedKey&) const = default;
};

size_t qHash(const PaintedKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.id, k.text, k.size.width(), k.size.height(), k.dpr, k.dark, k.russian, k.cover, k.logo);
}

// The painted cards last shown, bounded in bytes: a scroll step repaints the cards in view.
QCache<PaintedKey, QPixmap>& paintedCards()
{
    static QCache<PaintedKey, QPixmap> cache(paintedBudget);
    return cache;
}

} // namespace

SalonCard::SalonCard(QWidget* owner) : m_cover(owner), m_logo(owner)
{
    m_logo.setBox(QSizeF(listLogo, listLogo));
}

SalonCard::~SalonCard() = default;

int SalonCard::cardHeight()
{
    // The fonts are the kit's for the run: measured once.
    static const int height = [] {
        const auto line = [](const TextStyle& style) { return int(std::ceil(QFontMetricsF(style.font).height())); };
        const int nameRow = std::max(line(T::headline()), DSRating::sizeFor(0, 0).height());
        return coverHeight + 2 * DS::Space::l + nameRow + 2 * DS::Space::xs + 2 * line(T::caption());
    }();
    return height;
}

QRect SalonCard::favoriteRect(const QRect& card)
{
    return {card.right() + 1 - DS::Space::m - FavoriteButton::side, card.top() + DS::Space::m, FavoriteButton::side,
            FavoriteButton::side};
}

QString SalonCard::accessibleText(const place::CardText& c)
{
    QStringList parts{c.name, DSRating::valueText(c.rating) + DSRating::countText(c.reviews), c.line};
    if (!c.services.isEmpty())
        parts.append(c.services);
    if (c.price)
        parts.append(*c.price);
    return parts.join(u", "_s);
}

void SalonCard::bind(const Salon& salon, double rating, int reviews)
{
    m_id = salon.id;
    // The place shown again as it was (a refresh of the rows in view): its texts stand.
    if (!m_bound || m_bound->salon != salon || m_bound->rating != rating || m_bound->reviews != reviews
        || m_bound->russian != isRussian) {
        m_bound = Bound{salon, rating, reviews, isRussian};
        m_text = place::salonCardOf(salon, rating, reviews, isRussian);
        m_ratingSize = DSRating::sizeFor(m_text.rating, m_text.reviews);
        m_textHash = qHashMulti(0, m_text.cover.seed, m_text.cover.name, m_text.name, m_text.rating, m_text.reviews,
                                m_text.line, m_text.services, m_text.price.value_or(QString()),
                                m_text.price.has_value());
    }
    m_cover.setText(m_text.cover.photo.value_or(QString()));
    m_logo.setText(salon.logo.value_or(QString()));
}

void SalonCard::paint(QPainter& p, const QRect& rect, const DSListRowState& state)
{
    m_cover.setBox(QSizeF(rect.width(), coverHeight));
    if (state.hovered || state.pressed || state.focused || state.selected) {
        paintFresh(p, rect, state);
        return;
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const PaintedKey k{m_id,     m_textHash, rect.size(), dpr, isDark, isRussian, m_cover.pixmap().cacheKey(),
                       m_logo.pixmap().cacheKey()};
    QCache<PaintedKey, QPixmap>& cache = paintedCards();
    if (const QPixmap* painted = cache.object(k)) {
        p.drawPixmap(rect.topLeft(), *painted);
        return;
    }
    // Opaque: the card's frame covers it with the page's background and the card.
    auto* painted = new QPixmap(clearPixmap(QSizeF(rect.size()), dpr));
    {
        QPainter pp(painted);
        pp.setRenderHint(QPainter::Antialiasing);
        paintFresh(pp, QRect(QPoint(), rect.size()), state);
    }
    p.drawPixmap(rect.topLeft(), *painted);
    cache.insert(k, painted, std::max<qint64>(1, qint64(painted->width()) * painted->height() * 4));
}

void SalonCard::paintFresh(QPainter& p, const QRect& rect, const DSListRowState& state)
{
    const Palette& pal = DS::palette();
    const qreal radius = DS::Radius::card;
    const QRectF card(rect);
    const CardFrame& frame = cardFrame(rect.size(), p.device() ? p.device()->devicePixelRatioF() : 1.0);
    p.drawPixmap(rect.topLeft(), frame.card);
    if (state.pressed || state.hovered) {
        // The ink lies on the surface, under the cover.
        QPainterPath surface;
        surface.addRoundedRect(card.adjusted(0.3, 0.3, -0.3, -1.3), radius - 0.3, radius - 0.3);
        p.fillPath(surface, DS::alpha(pal.ink, state.pressed ? 0.12 : 0.06));
    }
    if (state.focused)
        DS::paintFocusRing(p, card.adjusted(0, 0, 0, -1), radius);

    const QRectF cover(card.left(), card.top(), card.width(), coverHeight);
    DSCover::paint(p, cover, m_text.cover.seed, m_text.cover.name, m_cover.pixmap());
    p.drawPixmap(rect.topLeft(), frame.coverCorners);

    // The texts under the cover, laid out as the card's rows: the name beside the rating, the
    // category and locality, the services beside the price.
    const TextStyle headline = T::headline();
    const TextStyle caption = T::caption();
    const TextStyle captionBold = T::captionBold();
    const int side = DS::Space::l;
    const int gap = DS::Space::s;
    const int nameRow = std::max(lineHeight(headline), m_ratingSize.height());
    const int captionRow = lineHeight(caption);
    const int textsHeight = 2 * side + nameRow + 2 * DS::Space::xs + 2 * captionRow;
    // The texts keep their height; the cover yields what the card lacks at its bottom pixel.
    const int textsTop = rect.top() + std::min(coverHeight, rect.height() - 1 - textsHeight);
    const int left = rect.left() + side;
    const int right = rect.right() + 1 - side;
    int y = textsTop + side;
    const QRect rating(QPoint(right - m_ratingSize.width(), y + (nameRow - m_ratingSize.height()) / 2), m_ratingSize);
    paintTextLine(p, QRectF(left, y, std::max(0, rating.left() - gap - left), nameRow), m_text.name, headline.font,
                  headline.color);
    DSRating::paint(p, QRectF(rating), m_text.rating, m_text.reviews);
    y += nameRow + DS::Space::xs;
    paintTextLine(p, QRectF(left, y, right - left, captionRow), m_text.line, caption.font, caption.color);
    y += captionRow + DS::Space::xs;
    int servicesRight = right;
    if (m_text.price) {
        const int priceWidth = QFontMetrics(captionBold.font).horizontalAdvance(*m_text.price) + 1;
        servicesRight = right - priceWidth - gap;
        paintTextLine(p, QRectF(right - priceWidth, y, priceWidth, captionRow), *m_text.price, captionBold.font,
                      pal.accent);
    }
    paintTextLine(p, QRectF(left, y, std::max(0, servicesRight - left), captionRow), m_text.services,
                  caption.font, pal.inkTertiary);

    if (state.focused)
        DS::paintFocusRing(p, card.adjusted(2, 2, -2, -2), radius - 2);

    const QPointF logo(card.left() + DS::Space::m, card.top() + coverHeight - DS::Space::m - listLogo);
    SalonLogo::paintRing(p, logo, listLogo);
    DSAvatar::paint(p, QRectF(logo, QSizeF(listLogo, listLogo)), m_text.name, m_logo.pixmap());
}

// ---- FeaturedCard ----

namespace {

// The gradient, the star rating, the name and the category over the featured card's cover.
class FeaturedOverlay final : public QWidget {
public:
    FeaturedOverlay(QString rating, QString name, QString category, QWidget* parent)
        : QWidget(parent), m_rating(std::move(rating)), m_name(std::move(name)), m_category(std::move(category))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QLinearGradient shade(0, box.height() / 2, 0, box.height());
        shade.setColorAt(0, DS::alpha(black, 0));
        shade.setColorAt(1, DS::alpha(black, 0.54));
        p.fillRect(QRectF(0, box.height() / 2, box.width(), box.height() / 2), shade);

        const qreal side = DS::Space::l;
        const qreal textWidth = box.width() - 2 * side;
        const QFont caption = T::caption().font;
        const QFont headline = T::headline().font;
        QFont bold = T::captionBold().font;
        const QFontMetricsF cm(caption);
        const QFontMetricsF hm(headline);
        const QFontMetricsF bm(bold);
        qreal y = box.height() - side;
        p.setFont(caption);
        p.setPen(DS::alpha(white, 0.85));
        p.drawText(QPointF(side, y - cm.descent()), cm.elidedText(m_category, Qt::ElideRight, textWidth));
        y -= cm.height();
        p.setFont(headline);
        p.setPen(white);
        p.drawText(QPointF(side, y - hm.descent()), hm.elidedText(m_name, Qt::ElideRight, textWidth));
        y -= hm.height() + 2;
        const qreal star = 16;
        DS::paintIcon(p, QRectF(side, y - star, star, star), u"star"_s, DS::star());
        p.setFont(bold);
        p.drawText(QPointF(side + star + 4, y - (star - bm.ascent() + bm.descent()) / 2 - bm.descent()), m_rating);
    }

private:
    QString m_rating;
    QString m_name;
    QString m_category;
};

} // namespace

FeaturedCard::FeaturedCard(AppStore& store, const Salon& salon, double rating, QWidget* parent)
    : DSPressable(parent), m_salon(salon)
{
    const place::FeaturedText f = place::featuredCardOf(salon, rating);
    m_label = f.accessibleName;
    setFixedSize(cardWidth, cardHeight);
    m_cover = new DSCover(f.cover.seed, f.cover.name, cardHeight, f.cover.photo.value_or(QString()), this);
    m_cover->setGeometry(rect());
    auto* overlay = new FeaturedOverlay(f.rating, f.name, f.category, this);
    overlay->setGeometry(rect());
    auto* logo = new SalonLogo(salon, featuredLogo, this);
    logo->move(14 - 5, 14 - 5);
    auto* corners = new RoundCorners(DS::Radius::card, this, this);
    corners->setGeometry(rect());
    AppStore* st = &store;
    setOnTap([this, st] {
        const Salon s = m_salon;
        openSalon(*st, this, s);
    });
}
