/*
 * Shows and edits one profile form whose widgets are built once and then filled from the members
 * by refresh(), which every change of state ends with. load() copies the server's answer into the
 * fields and members. save(), addWork() and deleteWork() each wrap a server call in an Action and
 * hand it to run(), which counts it as running, reports the outcome and reloads on success. The
 * text fields hold the typed text themselves, while the switches are mirrored in members. Each
 * coroutine that touches the screen after a wait first checks that it still exists.
 */
#include "screens/profile/professional_profile_screen.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/layout/ds_wrap.h"
#include "kit/overlays/toast.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_picking.h"
#include "screens/common/platform_errors.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_logic.h"
#include "screens/profile/profile_texts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

namespace {

constexpr int photoSize = 96;
// The longest side of a work photo as it is sent.
constexpr int workPhotoSide = 1600;

// Gives back f, or an empty function when on is false, so that refresh() can take a button's
// handler away while an action runs and return it afterwards.
std::function<void()> when(bool on, std::function<void()> f)
{
    return on ? std::move(f) : std::function<void()>();
}

} // namespace

// The builders must all have run before refresh(), which dereferences every widget pointer they
// set.
ProfessionalProfileScreen::ProfessionalProfileScreen(AppStore& store, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(u"ProfessionalProfileScreen"_s);
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    bp.page->addBlock(buildStatus());
    m_ownership = ui::secondaryText(T::callout);
    bp.page->addBlock(m_ownership);
    bp.page->addBlock(buildFields());
    bp.page->addBlock(buildActions());
    bp.page->addBlock(buildPortfolio());
    // The request waits for the first frame. Until its answer arrives the screen shows the
    // starting state: status "draft", no reason, an empty portfolio.
    afterFirstFrame(this, [this] { load(); });
    // The builders create the widgets with empty labels. This call gives them their first texts,
    // and later calls renew these in the current language.
    refresh();
}

void ProfessionalProfileScreen::push(QWidget* context, AppStore& store)
{
    pushAccountPage<ProfessionalProfileScreen>(context, store, {});
}

QWidget* ProfessionalProfileScreen::buildStatus()
{
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    m_badge = new DSBadge(QString(), DS::blue(), body);
    m_badge->setObjectName(u"statusBadge"_s);
    col->addWidget(m_badge, 0, Qt::AlignLeft);
    m_note = ui::wrappedText(T::callout, body);
    m_note->setObjectName(u"statusNote"_s);
    col->addWidget(m_note);
    m_reasonLine = ui::secondaryText(T::caption, body);
    m_reasonLine->setObjectName(u"reason"_s);
    col->addWidget(m_reasonLine);
    return new DSCard(body);
}

QWidget* ProfessionalProfileScreen::buildFields()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::l);
    m_name = new DSField(QString(), 1, w);
    m_name->setObjectName(u"displayName"_s);
    col->addWidget(m_name);
    m_about = new DSField(QString(), 3, w);
    m_about->setObjectName(u"bio"_s);
    m_about->setOptional(true);
    col->addWidget(m_about);
    m_speciality = new DSField(QString(), 1, w);
    m_speciality->setObjectName(u"categories"_s);
    col->addWidget(m_speciality);
    m_city = new DSField(QString(), 1, w);
    m_city->setObjectName(u"city"_s);
    col->addWidget(m_city);
    // The switch only records the choice. It reaches the server with the next save(false), and a
    // reload before that replaces it with the stored value.
    m_publish = new DSToggleRow(QString(), false, [this](bool on) {
        m_published = on;
        refresh();
    }, w);
    m_publish->setObjectName(u"published"_s);
    col->addWidget(m_publish);
    return w;
}

QWidget* ProfessionalProfileScreen::buildActions()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_send = new DSButton(QString(), DS::st::primary);
    m_send->setObjectName(u"sendForCheck"_s);
    col->addWidget(m_send);
    m_save = new DSButton(QString(), DS::st::secondary);
    m_save->setObjectName(u"saveProfile"_s);
    col->addWidget(m_save);
    m_errorLine = new DSInlineError(QString(), w);
    m_errorLine->setObjectName(u"error"_s);
    col->addWidget(m_errorLine);
    return w;
}

// The caption and the two switches under the photos describe the next work to be added, not the
// works already shown. addWork() reads them when it builds its draft.
QWidget* ProfessionalProfileScreen::buildPortfolio()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_portfolioHeader = ui::wrappedText(T::title, w);
    m_portfolioHeader->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_portfolioHeader);
    m_photos = new DSWrap(DS::Space::s, w);
    m_photos->setObjectName(u"portfolio"_s);
    col->addWidget(m_photos);
    m_caption = new DSField(QString(), 1, w);
    m_caption->setObjectName(u"caption"_s);
    m_caption->setOptional(true);
    col->addWidget(m_caption);
    // The refresh is needed here because the consent switch is visible only while this one is on.
    m_showsClient = new DSToggleRow(QString(), false, [this](bool on) {
        m_clientInPhoto = on;
        refresh();
    }, w);
    m_showsClient->setObjectName(u"showsClient"_s);
    col->addWidget(m_showsClient);
    m_consent = new DSToggleRow(QString(), false, [this](bool on) {
        m_clientAgreed = on;
        refresh();
    }, w);
    m_consent->setObjectName(u"clientConsent"_s);
    col->addWidget(m_consent);
    m_add = new DSButton(QString(), DS::st::secondary);
    m_add->setObjectName(u"addWork"_s);
    m_add->setIcon(u"add_photo_alternate"_s);
    col->addWidget(m_add);
    return w;
}

void ProfessionalProfileScreen::refresh()
{
    const bool ru = isRussian;
    const bool busy = isBusy();
    const bool sendable = profile::canSend(m_status);
    m_bar->setTitle(t::masterProfileTitle());
    m_badge->setText(profileStatusTitle(m_status, ru));
    m_badge->setColor(profileStatusColor(m_status));
    m_note->setPlain(profile::statusNote(m_status, ru));
    // A reason that arrives with an approved profile is kept in m_reason but not shown.
    const bool showsReason = m_reason && !m_reason->isEmpty() && m_status != u"approved";
    m_reasonLine->setPlain(showsReason ? t::reason(ru, *m_reason) : QString());
    m_reasonLine->setVisible(showsReason);
    m_ownership->setPlain(t::ownershipNote());

    m_name->setLabel(t::nameForClients());
    m_about->setLabel(t::about());
    m_about->setHint(t::aboutHint());
    m_speciality->setLabel(t::speciality());
    m_speciality->setHelpText(t::commaSeparated());
    m_speciality->setHint(t::specialityHint());
    m_city->setLabel(t::city());
    m_city->setHint(t::cityHint());
    m_publish->setTitle(t::showToClients());
    m_publish->setSubtitle(t::showToClientsNote());
    m_publish->setValue(m_published);
    // Shown under the same condition by which save() sends the value, so the user is not offered a
    // switch that a save would ignore.
    m_publish->setVisible(m_status == u"approved");

    m_send->setVisible(sendable);
    m_send->setLabel(t::sendForCheck());
    m_send->setLoading(busy);
    // The handler stays set while busy, unlike those of the other two buttons; save() itself
    // returns at once when an action is running.
    m_send->setOnPressed([this] { save(true); });
    m_save->setLabel(sendable ? t::saveDraft() : t::save());
    // Just one visible button is primary. For "draft" that is the send button, with saving as the
    // secondary choice; for "approved" the send button is hidden and the save button takes the
    // primary style and the spinner.
    m_save->setButtonStyle(sendable ? DS::st::secondary : DS::st::primary);
    // The draft button never spins; the primary one does.
    m_save->setLoading(busy && !sendable);
    m_save->setOnPressed(when(!busy, [this] { save(false); }));
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());

    m_portfolioHeader->setPlain(t::portfolio());
    m_caption->setLabel(t::captionForWork());
    m_caption->setHint(t::captionHint());
    m_showsClient->setTitle(t::clientInPhoto());
    m_showsClient->setValue(m_clientInPhoto);
    m_consent->setTitle(t::clientAgreed());
    m_consent->setValue(m_clientAgreed);
    m_consent->setVisible(m_clientInPhoto);
    m_add->setLabel(t::addWorkPhoto());
    m_add->setOnPressed(when(!busy, [this] { addWork(); }));
    renderPortfolio();
}

void ProfessionalProfileScreen::renderPortfolio()
{
    // refresh() runs on every switch and every action, so the tiles are rebuilt only when the
    // works or the language changed. Without this the photo widgets would be recreated each time.
    // The language counts because the tooltip, accessible name and badge are set only here.
    if (m_portfolio == m_shownPortfolio && isRussian == m_shownRussian)
        return;
    m_shownPortfolio = m_portfolio;
    m_shownRussian = isRussian;
    for (QWidget* old : m_photos->widgets())
        ui::retire(old);
    QList<QWidget*> tiles;
    for (const PortfolioWork& work : m_portfolio) {
        // The photo with its delete button in the top right corner and, for a hidden work, the
        // badge in the bottom left one.
        auto* tile = new QWidget(m_photos);
        tile->setObjectName(u"work_"_s + work.id);
        tile->setFixedSize(photoSize, photoSize);
        auto* photo = new DSPhoto(work.url, photoSize, {}, tile);
        photo->setAccessibleName(t::portfolio());
        photo->setGeometry(0, 0, photoSize, photoSize);
        // Copied so that the handler owns its id: m_portfolio, which work refers into, is replaced
        // on each reload.
        const QString id = work.id;
        auto* remove = new DSIconButton(u"delete"_s, [this, id] { deleteWork(id); }, tile);
        remove->setObjectName(u"deleteWork_"_s + id);
        remove->setFilled(true);
        remove->setCircleSize(28);
        remove->setTooltip(t::deleteWork());
        const QSize tap = remove->sizeHint();
        // Tiles have no layout, so positions are worked out by hand. With a hint 40 wide, x is 96
        // - 40 = 56 and the button ends flush with the right edge. The hint is used rather than
        // the circle's 28.
        remove->setGeometry(photoSize - tap.width(), 0, tap.width(), tap.height());
        if (work.hidden) {
            auto* badge = new DSBadge(t::hidden(), DS::red(), tile);
            const QSize size = badge->sizeHint();
            badge->setGeometry(DS::Space::xs, photoSize - size.height() - DS::Space::xs, size.width(), size.height());
        }
        // Qt keeps a child created under an already visible parent hidden until it is shown.
        tile->show();
        tiles.append(tile);
    }
    m_photos->setWidgets(tiles);
    m_photos->setVisible(!tiles.isEmpty());
}

// Reads the profile and overwrites the form with it. On failure the fields, status and portfolio
// stay as they were and only the error line changes. A successful load does not touch m_error;
// run() clears it beforehand.
QCoro::Task<> ProfessionalProfileScreen::load()
{
    // The screen may be closed while the reply is awaited, and the coroutine then resumes without
    // it. The guarded pointer turns null in that case, so no member is used before the check.
    const QPointer<ProfessionalProfileScreen> self(this);
    const CallResult<ProfessionalProfile> reply = co_await m_store.accountOps().professionalProfile();
    if (!self)
        co_return;
    if (!reply.ok()) {
        m_error = platformErrorTextFull(reply.error, isRussian);
        refresh();
        co_return;
    }
    const ProfessionalProfile& p = *reply.value;
    // A stored name wins. Without one the account's name is offered, but only into an empty field,
    // so a name already typed survives the reload.
    if (p.displayName)
        m_name->setText(*p.displayName);
    else if (m_name->text().isEmpty())
        m_name->setText(m_store.account() ? m_store.account()->name : QString());
    if (p.bio)
        m_about->setText(*p.bio);
    // Replaced even when the list is empty, unlike the about text and the city, which keep what
    // was typed if the server has none. The join is undone by categoriesOf(): "Nails, Brows"
    // splits back into the same two entries.
    m_speciality->setText(p.categories.join(u", "_s));
    if (p.city)
        m_city->setText(*p.city);
    m_status = p.status;
    m_reason = p.reason;
    m_published = p.published;
    m_portfolio = p.portfolio;
    refresh();
}

// The common path of all changes. On an error the form is left as typed, so the user can try
// again; on success `done` runs first, then the toast, then the reload.
QCoro::Task<> ProfessionalProfileScreen::run(Action action, QString successText, std::function<void()> done)
{
    const QPointer<ProfessionalProfileScreen> self(this);
    // A counter rather than a flag, because deleteWork() does not check isBusy(). Two overlapping
    // actions take it from 1 to 2 and back to 1, and the screen stays busy until the last one
    // ends.
    ++m_running;
    refresh();
    const std::optional<CallError> error = co_await attemptAction(std::move(action));
    if (!self)
        co_return;
    if (error) {
        m_error = platformErrorTextFull(*error, isRussian);
    } else {
        m_error.clear();
        if (done)
            done();
        showToast(this, successText);
        // The reload is still counted as running, so save() and addWork() stay refused until the
        // new state is in the widgets. If it fails, its error is shown although the change itself
        // succeeded.
        co_await load();
        // Checked a second time, since the screen may also have been closed during the reload.
        if (!self)
            co_return;
    }
    --m_running;
    refresh();
}

// Checks the input locally before any call. With a name but no speciality, save(false) goes
// through as a draft, while save(true) stops with the message asking for a speciality.
QCoro::Task<> ProfessionalProfileScreen::save(bool send)
{
    if (isBusy())
        co_return;
    const bool ru = isRussian;
    const QStringList categories = profile::categoriesOf(m_speciality->text());
    if (const std::optional<QString> invalid =
            profile::professionalError(m_name->text(), categories, m_city->text(), send, ru)) {
        m_error = *invalid;
        refresh();
        co_return;
    }
    // Name and city are sent trimmed, the about text exactly as typed. The last member, the
    // visibility, starts unset.
    ProfessionalDraft draft{m_name->text().trimmed(), m_about->text(), categories, m_city->text().trimmed(),
                            std::nullopt};
    // The visibility goes along only with a plain save of an approved profile. In the other cases
    // it stays unset, so the switch's value is not sent.
    if (!send && m_status == u"approved")
        draft.published = m_published;
    // Named, not temporaries in the awaited call: GCC 12 would destroy such temporaries twice.
    Action action = [this, draft, send] { return m_store.accountOps().saveProfessionalProfile(draft, send); };
    const QString done = send ? t::profileSent() : t::profileSaved();
    co_await run(std::move(action), done);
}

QCoro::Task<> ProfessionalProfileScreen::addWork()
{
    if (isBusy())
        co_return;
    const QPointer<ProfessionalProfileScreen> self(this);
    const QStringList picked = co_await pickPhotos(1, workPhotoSide);
    // A cancelled pick leaves the list empty. Busy is asked again because another action may have
    // started while the picker was open.
    if (!self || picked.isEmpty() || isBusy())
        co_return;
    // Caption and switches are read after the picker returns and copied into the draft, so changes
    // made during the upload do not affect the work being sent.
    const PortfolioDraft work{picked.first(), m_caption->text(), m_clientInPhoto, m_clientAgreed};
    // After an added work the caption is cleared and the consent asked again for the next one.
    Action action = [this, work] { return m_store.accountOps().addPortfolioWork(work); };
    // run() calls this only after checking that the screen exists, so the plain this is still
    // valid. The client-in-photo switch keeps its position.
    std::function<void()> after = [this] {
        m_caption->setText(QString());
        m_clientAgreed = false;
    };
    const QString done = t::workAdded();
    co_await run(std::move(action), done, std::move(after));
}

// The id is taken by value: the coroutine outlives the press, and the tile that held the id may be
// replaced meanwhile. There is no busy check, so several photos can be deleted one after another
// without waiting.
QCoro::Task<> ProfessionalProfileScreen::deleteWork(QString workId)
{
    Action action = [this, workId] { return m_store.accountOps().deletePortfolioWork(workId); };
    const QString done = t::workDeleted();
    co_await run(std::move(action), done);
}
