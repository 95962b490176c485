#include "screens/client/salon_cards.h"

#include "core/app_store.h"
#include "screens/client/place_logic.h"
#include "screens/client/salon_screen.h"
#include "ui/ds.h"
#include "ui/ds_avatar.h"
#include "ui/ds_compose.h"
#include "ui/ds_marks.h"
#include "ui/ds_picture.h"
#include "ui/ds_text.h"
#include "ui/haptics.h"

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

// A soft round shadow under a disc.
void paintSoftShadow(QPainter& p, const QRectF& disc, qreal opacity, qreal dy, qreal blur)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 4;
    for (int i = steps; i >= 1; --i) {
        const qreal grow = blur * i / steps / 2;
        p.setBrush(DS::alpha(black, opacity / steps));
        p.drawEllipse(disc.translated(0, dy).adjusted(-grow, -grow, grow, grow));
    }
    p.restore();
}

// Paints the page's background into the corners outside a rounded rectangle, over children
// that paint square (a cover at the top of a card).
// It also draws the owner's focus ring, which the children would hide.
class RoundCorners final : public QWidget {
public:
    RoundCorners(qreal radius, const DSPressable* owner, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_cornersSize != size()) {
            // Subtracting paths costs more than painting them: once per size.
            QPainterPath outside;
            outside.addRect(rect());
            QPainterPath inside;
            inside.addRoundedRect(QRectF(rect()), m_radius, m_radius);
            m_corners = outside.subtracted(inside);
            m_cornersSize = size();
        }
        p.fillPath(m_corners, DS::palette().background);
        // The card's own hairline, which the cover covered.
        p.setPen(QPen(DS::palette().hairline, 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), m_radius, m_radius);
        if (m_owner && m_owner->showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), m_radius - 2);
    }

private:
    qreal m_radius;
    const DSPressable* m_owner;
    QPainterPath m_corners;
    QSize m_cornersSize;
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
QSize SalonLogo::sizeHint() const { return {m_size + 10, m_size + 12}; }

void SalonLogo::resizeEvent(QResizeEvent*) { m_avatar->move(5, 5); }

void SalonLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The ring and its shadow look the same in both themes: drawn once per size and pixel ratio.
    const qreal dpr = devicePixelRatioF();
    const QSize box = sizeHint();
    static QHash<QPair<int, qreal>, QPixmap> rings;
    QPixmap& ring = rings[{m_size, dpr}];
    if (ring.isNull()) {
        ring = QPixmap((QSizeF(box) * dpr).toSize());
        ring.setDevicePixelRatio(dpr);
        ring.fill(Qt::transparent);
        QPainter rp(&ring);
        rp.setRenderHint(QPainter::Antialiasing);
        const qreal width = 2.5;
        const QRectF disc(5 - width, 5 - width, m_size + 2 * width, m_size + 2 * width);
        paintSoftShadow(rp, disc, 0.20, 2, 6);
        rp.setPen(Qt::NoPen);
        rp.setBrush(white);
        rp.drawEllipse(disc);
    }
    p.drawPixmap(QPointF(0, 0), ring);
}

// ---- SalonCard ----

SalonCard::SalonCard(AppStore& store, QWidget* parent) : DSCard(nullptr, parent), m_store(store)
{
    setPadding(QMargins());
    setRadius(DS::Radius::card);
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body);
    m_cover = new DSCover(QString(), QString(), coverHeight);
    col->addWidget(m_cover);

    auto* texts = new QWidget;
    QVBoxLayout* t = ui::column(texts, DS::Space::xs);
    t->setContentsMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l);
    QHBoxLayout* top = ui::row(DS::Space::s);
    m_name = new DSText(QString(), T::headline);
    m_name->setObjectName(u"cardName"_s);
    m_name->setMaxLines(1);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_rating = new DSRating(0, 0);
    top->addWidget(m_name, 1);
    top->addWidget(m_rating);
    t->addLayout(top);
    m_line = new DSText(QString(), T::caption);
    m_line->setMaxLines(1);
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    t->addWidget(m_line);
    QHBoxLayout* bottom = ui::row(DS::Space::s);
    m_services = new DSText(QString(), T::caption);
    m_services->setColorFn([] { return DS::palette().inkTertiary; });
    m_services->setMaxLines(1);
    m_services->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_price = new DSText(QString(), T::captionBold);
    m_price->setColorFn([] { return DS::palette().accent; });
    bottom->addWidget(m_services, 1);
    bottom->addWidget(m_price);
    t->addLayout(bottom);
    t->addStretch(1);
    col->addWidget(texts, 1);
    setChild(body);

    m_corners = new RoundCorners(DS::Radius::card, this, this);
    m_favorite = new FavoriteButton(store, QString(), this);
    m_favorite->setObjectName(u"favorite"_s);
    m_logo = new SalonLogo(Salon(), listLogo, this);
    setFixedHeight(cardHeight());
    setOnTap([this] {
        // The tap may replace the page under the card: work from a copy.
        const Salon s = m_salon;
        openSalon(m_store, this, s);
    });
}

int SalonCard::cardHeight()
{
    // The fonts are the kit's for the run: measured once.
    static const int height = [] {
        const auto line = [](const TextStyle& style) { return int(std::ceil(QFontMetricsF(style.font).height())); };
        const int nameRow = std::max(line(T::headline()), DSRating(0, 0).sizeHint().height());
        return coverHeight + 2 * DS::Space::l + nameRow + 2 * DS::Space::xs + 2 * line(T::caption());
    }();
    return height;
}

void SalonCard::bind(const Salon& salon, double rating, int reviews)
{
    m_salon = salon;
    const place::CardText c = place::salonCardOf(salon, rating, reviews, isRussian);
    m_cover->setSeed(c.cover.seed, c.cover.name);
    m_cover->setPhotoUrl(c.cover.photo.value_or(QString()));
    m_favorite->setSalonId(salon.id);
    m_logo->setSalon(salon);
    m_name->setPlain(c.name);
    m_rating->setRating(c.rating, c.reviews);
    m_line->setPlain(c.line);
    m_services->setPlain(c.services);
    m_price->setPlain(c.price.value_or(QString()));
    m_price->setVisible(c.price.has_value());
    setAccessibleName(c.name);
}

QString SalonCard::accessibleText() const { return m_salon.name; }

void SalonCard::resizeEvent(QResizeEvent* e)
{
    DSCard::resizeEvent(e);
    m_corners->setGeometry(rect());
    m_corners->raise();
    m_favorite->move(width() - DS::Space::m - FavoriteButton::side, DS::Space::m);
    m_favorite->raise();
    // The logo's ring and shadow stand out of the avatar by 5 on the left and top.
    m_logo->move(DS::Space::m - 5, coverHeight - DS::Space::m - listLogo - 5);
    m_logo->raise();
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
