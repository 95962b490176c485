/*
 * Collects a review in a bottom sheet and sends it through the store's catalogue operations. The
 * members hold the stars, subject, photos and anonymous switch; each control's callback writes its
 * member and calls render(), which copies the state back to the widgets. The comment is the
 * exception: it lives in its field and is read only when sending. send() starts a coroutine, and
 * m_sending keeps a second one from starting while it runs.
 */
#include "screens/client/review_sheet.h"

#include "core/app_store.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/ds_stepper.h"
#include "kit/layout/ds_compose.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/pictures/photo_gallery_editor.h"
#include "screens/client/review_texts.h"
#include "ui/launch.h"
#include "ui/refresh_on.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr int starSize = 36;

} // namespace

// The initialisers depend on the members' declaration order: the options are worked out from
// m_booking, because the parameter has already been moved from, and the first subject comes from
// the options.
ReviewSheet::ReviewSheet(AppStore& store, Booking booking, BottomSheet* sheet)
    : QWidget(sheet), m_store(store), m_booking(std::move(booking)), m_sheet(sheet),
      m_options(reviewOptionsFor(store, m_booking)), m_subject(m_options.initialSubject())
{
    setObjectName(u"reviewSheet"_s);
    auto* layout = ui::column(this, DS::Space::l);
    m_title = new DSText(QString(), T::title, this);
    m_title->setAccessibleRole(QAccessible::Heading);
    layout->addWidget(m_title);
    // With only one review open, m_choice stays null and the subject keeps its initial value.
    if (m_options.offersChoice())
        layout->addWidget(buildChoice());
    layout->addWidget(buildFields());
    layout->addWidget(buildPhotos());
    m_errorLine = ui::wrappedText(T::caption, this);
    m_errorLine->setObjectName(u"reviewError"_s);
    m_errorLine->setColorFn([] { return DS::red(); });
    layout->addWidget(m_errorLine);
    m_sendButton = new DSButton(QString(), DS::st::primary, [this] { send(); }, this);
    m_sendButton->setObjectName(u"reviewSend"_s);
    layout->addWidget(m_sendButton);
    // The widgets were made with empty texts, so this first call fills them in. It must come last,
    // since it uses all of them except the optional choice without a null check.
    render();
}

QWidget* ReviewSheet::buildChoice()
{
    // Segment 0 is the place and 1 the master; render() relies on the same order for the labels
    // and the selection.
    m_choice = new DSSegmented(2, [this](int index) {
        m_subject = index == 1 ? ReviewSubject::master : ReviewSubject::place;
        render();
    }, this);
    m_choice->setObjectName(u"reviewChoice"_s);
    return m_choice;
}

QWidget* ReviewSheet::buildFields()
{
    auto* box = new QWidget(this);
    auto* layout = ui::column(box, DS::Space::m);
    m_starPicker = new DSStarPicker(m_stars, [this](int stars) {
        m_stars = stars;
        render();
    }, box);
    m_starPicker->setObjectName(u"reviewStars"_s);
    m_starPicker->setStarSize(starSize);
    layout->addWidget(m_starPicker, 0, Qt::AlignHCenter);
    m_comment = new DSField(QString(), 3, box);
    m_comment->setObjectName(u"reviewComment"_s);
    layout->addWidget(m_comment);
    m_anonymousRow = new DSToggleRow(QString(), m_anonymous, [this](bool on) {
        m_anonymous = on;
        render();
    }, box);
    m_anonymousRow->setObjectName(u"reviewAnonymous"_s);
    layout->addWidget(m_anonymousRow);
    return box;
}

QWidget* ReviewSheet::buildPhotos()
{
    auto* box = new QWidget(this);
    auto* layout = ui::column(box, DS::Space::s);
    m_photosLabel = new DSText(QString(), T::captionBold, box);
    layout->addWidget(m_photosLabel);
    m_gallery = new PhotoGalleryEditor(m_photos, [this](QStringList photos) {
        m_photos = std::move(photos);
        render();
    }, maxPhotos, box);
    m_gallery->setObjectName(u"reviewPhotos"_s);
    layout->addWidget(m_gallery);
    return box;
}

void ReviewSheet::render()
{
    namespace t = txt::review;
    m_title->setPlain(t::title());
    if (m_choice) {
        m_choice->setLabels({t::place(), m_options.master ? firstWord(m_options.master->name) : QString()});
        m_choice->setSelected(m_subject == ReviewSubject::master ? 1 : 0);
    }
    m_starPicker->setStars(m_stars);
    m_comment->setHint(t::commentHint());
    m_comment->textEdit()->setAccessibleName(t::commentHint());
    m_anonymousRow->setTitle(t::anonymous());
    m_anonymousRow->setValue(m_anonymous);
    m_photosLabel->setPlain(t::photos());
    // A change made in the gallery arrives here through its own callback, with m_photos already
    // equal to its list; the comparison avoids setting the same photos again.
    if (m_gallery->photos() != m_photos)
        m_gallery->setPhotos(m_photos);
    m_errorLine->setPlain(m_error);
    // Hidden while there is no error, so the layout leaves no gap above the button.
    m_errorLine->setVisible(!m_error.isEmpty());
    m_sendButton->setLabel(t::send());
    m_sendButton->setLoading(m_sending.busy());
}

// The task is not awaited: it starts at once and goes on after this returns. A tap during a send
// does nothing, so one review is not sent twice.
void ReviewSheet::send()
{
    if (!m_sending.busy())
        runSend();
}

QCoro::Task<> ReviewSheet::runSend()
{
    // The sheet can be closed and destroyed during the wait below, and this pointer then turns
    // null.
    const QPointer<ReviewSheet> self(this);
    const quint64 ticket = m_sending.begin();
    render();
    // Built before the wait, so edits made while sending do not change what is sent.
    const ReviewDraft draft =
        reviewDraftOf(m_options, m_subject, m_stars, m_comment->text(), m_photos, m_anonymous);
    // Starts as a failure: if the call throws, this value stands and reads as the connection text.
    // Success is an empty result.
    std::optional<QString> result = u"error"_s;
    try {
        result = co_await m_store.catalogueOps().addReview(m_booking, draft);
    } catch (...) {
        ui::reportCaught("ReviewSheet::runSend");
    }
    // The pointer is checked first, because m_sending is a member and must not be touched once the
    // sheet is gone.
    if (!self || !m_sending.end(ticket))
        co_return;
    if (!result) {
        m_sheet->done(0);
        co_return;
    }
    m_error = reviewErrorText(*result, isRussian);
    render();
}

// Returns null when there is no context widget to take a window from. The content is a child of
// the sheet, so the returned pointer is borrowed and is valid only while the sheet exists.
ReviewSheet* showReviewSheet(QWidget* context, AppStore& store, Booking booking)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto* sheet = new BottomSheet(window);
    auto* content = new ReviewSheet(store, std::move(booking), sheet);
    // What it offers is settled when it opens: only the language and the theme move it.
    ui::refreshOn(context, store, content, Change::settings, &ReviewSheet::render);
    sheet->content()->addWidget(content);
    sheet->open();
    return content;
}
