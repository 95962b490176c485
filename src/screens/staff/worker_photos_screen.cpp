/*
 * Lets the photos of one worker be edited as a local copy and saved together. The constructor
 * copies name and photos from the store; after that the gallery's callback replaces the copy, and
 * refresh() writes the page's state to the widgets. Saving sends the whole list, then closes the
 * page or shows an error and keeps the edits for another try.
 */
#include "screens/staff/worker_photos_screen.h"

#include "core/app_store.h"
#include "core/ops_staff.h"
#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "kit/pictures/photo_gallery_editor.h"
#include "screens/staff/staff_texts.h"

using namespace Qt::StringLiterals;

WorkerPhotosScreen::WorkerPhotosScreen(AppStore& store, QString workerId, QWidget* parent)
    : QWidget(parent), m_store(store), m_workerId(std::move(workerId))
{
    setObjectName(u"WorkerPhotosScreen"_s);
    // An id the store does not know leaves the name and the photos empty.
    for (const Worker& w : m_store.workers()) {
        if (w.id == m_workerId) {
            m_name = w.name;
            m_photos = w.photos;
            break;
        }
    }
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    bp.page->setBottomPadding(DS::Space::xxl);
    m_caption = ui::secondaryText(T::caption);
    bp.page->addBlock(m_caption);
    m_gallery = new PhotoGalleryEditor(m_photos, [this](QStringList photos) {
        m_photos = std::move(photos);
        refresh();
    }, maxPhotos);
    m_gallery->setObjectName(u"workPhotos"_s);
    bp.page->addBlock(m_gallery);
    m_errorLine = ui::wrappedText(T::caption);
    m_errorLine->setObjectName(u"photosError"_s);
    m_errorLine->setColorFn([] { return DS::red(); });
    bp.page->addBlock(m_errorLine);
    m_saveButton = new DSButton(QString(), DS::st::primary, [this] { save(); });
    m_saveButton->setObjectName(u"savePhotos"_s);
    bp.page->addBlock(m_saveButton);
    refresh();
}

void WorkerPhotosScreen::refresh()
{
    const bool ru = isRussian;
    const std::optional<Worker> me = m_store.myWorker();
    m_bar->setTitle(me && me->id == m_workerId ? txt::team::myWorks(ru) : m_name);
    m_caption->setPlain(txt::team::photosCaption(ru));
    // Set only when the lists differ, so an edit the gallery already shows is not pushed back into
    // it.
    if (m_gallery->photos() != m_photos)
        m_gallery->setPhotos(m_photos);
    m_errorLine->setPlain(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_saveButton->setLabel(txt::team::save(ru));
    m_saveButton->setLoading(m_saving.busy());
}

void WorkerPhotosScreen::save()
{
    if (!m_saving.busy())
        runSave();
}

QCoro::Task<> WorkerPhotosScreen::runSave()
{
    const QPointer<WorkerPhotosScreen> self(this);
    // Begun before refresh(), so that the button shows the loading state and save() turns further
    // taps away.
    const quint64 ticket = m_saving.begin();
    m_error.clear();
    refresh();
    const bool saved = co_await m_store.staffOps().saveWorkerPhotos(m_workerId, m_photos);
    // The pointer is tested first, as m_saving is gone with the page. A result whose ticket is not
    // accepted is dropped.
    if (!self || !m_saving.end(ticket))
        co_return;
    if (saved) {
        if (Navigator* nav = Navigator::of(this))
            nav->popPage(this);
        co_return;
    }
    m_error = txt::team::couldNotSaveTryAgain(isRussian);
    refresh();
}
