/*
 * Builds the editor from cards and fields, keeps its state in two places and sends it as one
 * request. The typed texts live in the fields, while the logo, photos, point and its by-hand flag
 * live in m_form; form() joins the two. The handlers change one of these and call refresh(), which
 * redraws from them without touching the typed texts. Picking a logo, setting the point and saving
 * are coroutines, so after each wait they check that the screen still exists before using its
 * members.
 */
#include "screens/place/salon_edit_screen.h"

#include "core/app_store.h"
#include "core/ops_catalogue.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/map/place_map.h"
#include "kit/overlays/navigator.h"
#include "kit/pictures/photo_gallery_editor.h"
#include "kit/pictures/photo_picking.h"
#include "screens/place/location_picker.h"
#include "screens/place/place_layout.h"
#include "screens/place/place_texts.h"
#include "ui/refresh_on.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace place_edit;

namespace {

constexpr int aboutLines = 4;

// A group of parts one under the other, a field's gap apart.
QWidget* blockOf(QVBoxLayout*& col)
{
    auto* w = new QWidget;
    col = ui::column(w, DS::Space::m);
    return w;
}

} // namespace

// The build methods read m_form for their first texts, so it is filled before them. refresh()
// comes last because it uses the widgets they create, along with the bar, the error line and the
// save button.
SalonEditScreen::SalonEditScreen(AppStore& store, const QString& placeId, QWidget* parent)
    : QWidget(parent), m_store(store), m_placeId(placeId)
{
    setObjectName(u"SalonEditScreen"_s);
    // A place the store does not have gives a default Salon, and the form is then filled from
    // that.
    m_stored = store.salonById(placeId).value_or(Salon{});
    m_form = Form::of(m_stored, SocialPrefixes::from(store.prefs()));

    QVBoxLayout* col = ui::column(this);
    m_bar = new DSAppBar(this);
    col->addWidget(m_bar);
    auto* page = new DSPage(this);
    page->setObjectName(u"salonEditPage"_s);
    col->addWidget(page, 1);
    page->addBlock(buildLogo());
    page->addBlock(buildPhotos());
    page->addBlock(buildAbout());
    page->addBlock(buildMap());
    page->addBlock(buildAddress());
    page->addBlock(buildSocials());
    m_errorLine = new DSInlineError(QString());
    m_errorLine->setObjectName(u"saveError"_s);
    m_errorLine->hide();
    page->addBlock(m_errorLine);
    // Pinned under the page, outside it, as wide as the page's column.
    auto* bottom = new QWidget(this);
    auto* actions = new DSActionBar;
    place_layout::centre(bottom, actions);
    m_save = actions->primary();
    m_save->setObjectName(u"saveSalon"_s);
    // The returned task is dropped: a QCoro task starts at once and goes on without its handle, so
    // the press only sets save() going.
    m_save->setOnPressed([this] { save(); });
    col->addWidget(bottom);
    refresh();
}

QWidget* SalonEditScreen::buildLogo()
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::l);
    m_logo = new DSAvatar(QString(), logoSize, body);
    m_logo->setDecorative(true);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    QVBoxLayout* right = ui::column(DS::Space::s);
    auto* title = new DSText(QString(), T::headline, body);
    title->setAccessibleRole(QAccessible::Heading);
    // The title is created empty; its text function is kept so that each refresh() can ask for it
    // again in the current language.
    m_texts.append({title, [] { return txt::salonEdit::logo(); }});
    right->addWidget(title);
    QHBoxLayout* buttons = ui::row(DS::Space::s);
    m_upload = new DSButton(QString(), DS::st::compact, [this] { pickLogo(); }, body);
    m_upload->setObjectName(u"uploadLogo"_s);
    buttons->addWidget(m_upload, 1);
    m_removeLogo = new DSButton(QString(), DSButtonStyle{true, true, DS::Height::compact}, [this] { removeLogo(); }, body);
    m_removeLogo->setObjectName(u"removeLogo"_s);
    buttons->addWidget(m_removeLogo, 1);
    right->addLayout(buttons);
    row->addLayout(right, 1);
    return new DSCard(body);
}

QWidget* SalonEditScreen::buildPhotos()
{
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    auto* title = new DSText(QString(), T::headline, body);
    title->setAccessibleRole(QAccessible::Heading);
    m_texts.append({title, [] { return txt::salonEdit::photos(); }});
    col->addWidget(title);
    addCaption(col, [] { return txt::salonEdit::cover(); });
    // The form holds the list and the gallery only reports edits: the new list is stored first,
    // then handed back to be shown. form() therefore takes the photos from m_form and not from the
    // gallery.
    m_gallery = new PhotoGalleryEditor(m_form.photos, [this](QStringList photos) {
        m_form.photos = photos;
        m_gallery->setPhotos(m_form.photos);
    }, maxPhotos, body);
    m_gallery->setObjectName(u"salonPhotos"_s);
    col->addSpacing(DS::Space::xs);
    col->addWidget(m_gallery);
    return new DSCard(body);
}

QWidget* SalonEditScreen::buildAbout()
{
    QVBoxLayout* col = nullptr;
    QWidget* w = blockOf(col);
    addSection(col, [] { return txt::salonEdit::aboutSection(); });
    m_name = addField(col, u"salonName"_s, [] { return txt::salonEdit::nameHint(); }, u"storefront"_s, m_form.name);
    // Keeps the avatar's name in step while the user types, without a full refresh. It is attached
    // after addField has set the first text.
    m_name->setOnChanged([this](const QString& name) { m_logo->setName(name); });
    m_category = addField(col, u"salonCategory"_s, [] { return txt::salonEdit::categoryHint(); }, u"category"_s,
                          m_form.category);
    m_about = addField(col, u"salonAbout"_s, [] { return txt::salonEdit::aboutHint(); }, QString(), m_form.about,
                       aboutLines);
    return w;
}

QWidget* SalonEditScreen::buildMap()
{
    QVBoxLayout* col = nullptr;
    QWidget* w = blockOf(col);
    addSection(col, [] { return txt::salonEdit::mapSection(); });
    auto* holder = new QWidget(w);
    holder->setObjectName(u"salonMapHolder"_s);
    // Left empty here; renderMap() fills it on the first refresh() and again when the point
    // changes.
    m_mapHolder = ui::column(holder);
    col->addWidget(holder);
    m_setOnMap = new DSButton(QString(), DS::st::secondary, [this] { setOnMap(); }, w);
    m_setOnMap->setObjectName(u"setOnMap"_s);
    m_setOnMap->setIcon(u"edit_location_alt"_s);
    col->addWidget(m_setOnMap);
    addCaption(col, [] { return txt::salonEdit::mapCaption(); });
    return w;
}

QWidget* SalonEditScreen::buildAddress()
{
    QVBoxLayout* col = nullptr;
    QWidget* w = blockOf(col);
    addSection(col, [] { return txt::salonEdit::addressSection(); });
    m_city = addField(col, u"salonCity"_s, [] { return txt::salonEdit::cityHint(); }, u"location_city"_s, m_form.city);
    m_district = addField(col, u"salonDistrict"_s, [] { return txt::salonEdit::districtHint(); }, u"map_outlined"_s,
                          m_form.district);
    m_address = addField(col, u"salonAddress"_s, [] { return txt::salonEdit::addressHint(); }, u"place_outlined"_s,
                         m_form.address);
    m_phone = addField(col, u"salonPhone"_s, [] { return txt::salonEdit::phoneHint(); }, u"phone_outlined"_s,
                       m_form.phone);
    m_phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    addCaption(col, [] { return txt::salonEdit::addressCaption(); });
    return w;
}

QWidget* SalonEditScreen::buildSocials()
{
    QVBoxLayout* col = nullptr;
    QWidget* w = blockOf(col);
    addSection(col, [] { return txt::salonEdit::socialSection(); });
    m_instagram = addField(col, u"salonInstagram"_s, [] { return txt::salonEdit::instagramHint(); },
                           u"photo_camera_outlined"_s, m_form.instagram);
    m_telegram = addField(col, u"salonTelegram"_s, [] { return txt::salonEdit::telegramHint(); }, u"send"_s,
                          m_form.telegram);
    m_whatsapp = addField(col, u"salonWhatsapp"_s, [] { return txt::salonEdit::whatsappHint(); },
                          u"chat_bubble_outlined"_s, m_form.whatsapp);
    m_whatsapp->setKeyboardType(Qt::ImhDialableCharactersOnly);
    addCaption(col, [] { return txt::salonEdit::socialCaption(); });
    return w;
}

// The first text is set here once and refresh() does not set it again, so a change of language
// renews the hint and keeps what was typed. The hint is stored as a function for that reason. An
// empty icon name leaves the field without an icon, as for the description.
DSField* SalonEditScreen::addField(QVBoxLayout* to, const QString& name, std::function<QString()> hint,
                                   const QString& icon, const QString& text, int lines)
{
    auto* field = new DSField(QString(), lines);
    field->setObjectName(name);
    if (!icon.isEmpty())
        field->setIcon(icon);
    field->setText(text);
    m_hints.append({field, std::move(hint)});
    to->addWidget(field);
    return field;
}

void SalonEditScreen::addSection(QVBoxLayout* to, std::function<QString()> text)
{
    auto* label = ui::secondaryText(T::captionBold);
    label->setUpperCase(true);
    label->setAccessibleRole(QAccessible::Heading);
    label->setContentsMargins(DS::Space::xs, DS::Space::s, 0, 0);
    m_texts.append({label, std::move(text)});
    to->addWidget(label);
}

void SalonEditScreen::addCaption(QVBoxLayout* to, std::function<QString()> text)
{
    auto* caption = ui::secondaryText(T::caption);
    m_texts.append({caption, std::move(text)});
    to->addWidget(caption);
}

// Starts from m_form for the logo, photos, point and by-hand flag, then lays the ten field texts
// over it. The texts inside m_form stay as they were on opening, so code that needs what the user
// typed must call this.
Form SalonEditScreen::form() const
{
    Form f = m_form;
    f.name = m_name->text();
    f.category = m_category->text();
    f.about = m_about->text();
    f.city = m_city->text();
    f.district = m_district->text();
    f.address = m_address->text();
    f.phone = m_phone->text();
    f.instagram = m_instagram->text();
    f.telegram = m_telegram->text();
    f.whatsapp = m_whatsapp->text();
    return f;
}

// Can run at any time after construction, for example in the middle of a save, as it only reads
// the state. Whoever changes m_form, m_error or m_saving has to call it for the change to show.
void SalonEditScreen::refresh()
{
    m_bar->setTitle(txt::salonEdit::title(m_stored.isSolo()));
    for (const auto& [label, text] : std::as_const(m_texts))
        label->setPlain(text());
    // A field without a line edit is a multi-line one, so its text edit takes the accessible name
    // instead.
    for (const auto& [field, hint] : std::as_const(m_hints)) {
        field->setHint(hint());
        // The hint is all a field shows of its purpose.
        if (field->lineEdit())
            field->lineEdit()->setAccessibleName(hint());
        else
            field->textEdit()->setAccessibleName(hint());
    }
    // Taken from the field, not from m_form, whose name is still the one the editor opened with.
    m_logo->setName(m_name->text());
    m_logo->setPhotoUrl(m_form.logo.value_or(QString()));
    m_upload->setLabel(m_form.logo ? txt::salonEdit::replace() : txt::salonEdit::upload());
    m_removeLogo->setLabel(txt::salonEdit::remove());
    m_removeLogo->setVisible(m_form.logo.has_value());
    m_setOnMap->setLabel(txt::salonEdit::setOnMap());
    m_save->setLabel(txt::salonEdit::save());
    m_save->setLoading(m_saving.busy());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    renderMap();
}

// Runs on every refresh(), so the exact comparison with the current map spares a rebuild when only
// texts, the logo or the saving state changed.
void SalonEditScreen::renderMap()
{
    // A map takes its centre once: a new point gets a new map.
    if (m_map && m_map->latitude() == m_form.point.latitude && m_map->longitude() == m_form.point.longitude)
        return;
    ui::clearLayout(m_mapHolder);
    auto* map = new PlaceMap(m_form.point.latitude, m_form.point.longitude, mapHeight);
    // The map here is only a preview; the point is changed through setOnMap().
    map->setInteractive(false);
    // Added to the layout before show(), since a widget shown without a parent would open as a
    // window of its own.
    m_mapHolder->addWidget(map);
    map->show();
    m_map = map;
}

void SalonEditScreen::showError(const QString& error)
{
    m_error = error;
    refresh();
}

// Changes only the form; the logo is sent with the next save(). An empty list leaves the current
// logo in place.
QCoro::Task<> SalonEditScreen::pickLogo()
{
    // The screen can be closed while the user is choosing. The guarded pointer then turns null and
    // the coroutine stops before it touches m_form.
    const QPointer<SalonEditScreen> self(this);
    const QStringList picked = co_await pickPhotos(1, logoSide);
    if (!self || picked.isEmpty())
        co_return;
    m_form.logo = picked.first();
    refresh();
}

void SalonEditScreen::removeLogo()
{
    // With no logo in the form, refresh() hides the remove button and labels the other one as an
    // upload, and the next save() sends null.
    m_form.logo.reset();
    refresh();
}

QCoro::Task<> SalonEditScreen::setOnMap()
{
    Navigator* nav = Navigator::of(this);
    // A second press while a picker is open does nothing, so two pickers cannot compete for the
    // same point.
    if (!nav || m_picking.busy())
        co_return;
    const QPointer<SalonEditScreen> self(this);
    const quint64 ticket = m_picking.begin();
    auto* picker = new SalonLocationPicker(m_store, m_form.point);
    ui::refreshOn(this, m_store, picker, Change::settings, &SalonLocationPicker::refresh);
    const RouteResult result = co_await nav->pushForResult(picker);
    // The order matters: the screen is checked before its member m_picking is used, and the pick
    // is ended before the result is looked at, so closing the picker without an answer ends it
    // too. A result of another type is ignored.
    if (!self || !m_picking.end(ticket) || !result || !result->canConvert<PickedLocation>())
        co_return;
    // The texts the user typed so far, with the parts the picker found over them.
    Form f = form();
    applyPicked(f, result->value<PickedLocation>());
    // Only the point and the flag go into m_form. The address parts go into the fields, because
    // form() reads them there; a part the picker did not find is written back as it was typed.
    m_form.point = f.point;
    m_form.pointSetByHand = f.pointSetByHand;
    m_city->setText(f.city);
    m_district->setText(f.district);
    m_address->setText(f.address);
    refresh();
}

// Works in order: mark the save as running, copy the form, look up a typed address if needed,
// send, then close the page or show the error. A press during a running save is ignored.
QCoro::Task<> SalonEditScreen::save()
{
    if (m_saving.busy())
        co_return;
    const QPointer<SalonEditScreen> self(this);
    const quint64 ticket = m_saving.begin();
    // Cleared before refresh(), so the old error disappears at the same moment as the button
    // starts to show loading.
    m_error.clear();
    refresh();
    // Copied before the first wait: what the user types while the request is under way is not part
    // of it.
    const Form f = form();
    GeoPoint point = f.point;
    // A typed address gives the point sent (never the one shown); without the right nothing is sent at all.
    if (const std::optional<QString> query = geocodeQuery(f, m_stored); query && m_store.can(u"page"_s)) {
        const std::optional<GeoPoint> found = co_await m_store.geocode(*query);
        // The save is only checked here and not ended, because the request is still to come and
        // the button must go on showing loading.
        if (!self || !m_saving.isLatest(ticket))
            co_return;
        // A lookup that finds nothing does not stop the save; the form's own point is sent with
        // the new address.
        if (found)
            point = *found;
    }
    const bool saved = co_await m_store.catalogueOps().saveSalonProfile(m_placeId, profileFields(f, point));
    // Ended before either outcome is handled, so the refresh() inside showError() finds the save
    // finished and takes the loading state off the button.
    if (!self || !m_saving.end(ticket))
        co_return;
    if (saved) {
        if (Navigator* nav = Navigator::of(this))
            nav->popPage(this);
        co_return;
    }
    // The page stays open with the typed texts in place, so the user can press save again.
    showError(txt::salonEdit::saveFailed());
}
