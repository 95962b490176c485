/*
 * Collects a business application in three steps and sends it through the store. All input lives
 * in members and fields of this one widget: actions change that state and call render, which
 * writes it back to every control, so no control is updated on its own. The first show starts
 * load, which swaps the store's industries for the full catalogue if it arrives. next checks steps
 * 0 and 1 before moving on, and sendIfValid checks the last one before send. Both load and send
 * are coroutines that may outlive the page and test for that after each wait.
 */
#include "screens/login/business_application_screen.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_catalogue.h"
#include "core/salon.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_segmented.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/layout/ds_steps.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/login/login_openers.h"
#include "screens/login/login_texts.h"
#include "ui/launch.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>


using namespace Qt::StringLiterals;

namespace {

// Must agree with the steps added in the constructor and with the step numbers tested in next and
// render.
constexpr int stepCount = 3;
constexpr int noteIconSize = 22;
// These ids are sent as they stand. Their order has to match the labels of txt::login::kinds,
// because the segmented control knows only the index.
const QStringList kindIds{u"organization"_s, u"individual_entrepreneur"_s, u"independent"_s};

// A block of a step: a bold caption over its content.
QWidget* captioned(DSText** caption, QWidget* content)
{
    // The caption starts empty and is handed back through the pointer, so that render can set its
    // text in the current language. The block has no parent until the page takes it.
    auto* block = new QWidget;
    QVBoxLayout* col = ui::column(block);
    *caption = ui::wrappedText(T::captionBold, block);
    col->addWidget(*caption);
    col->addSpacing(DS::Space::s);
    col->addWidget(content);
    return block;
}

DSCard* paddedCard(QWidget* body)
{
    auto* card = new DSCard(body);
    card->setPadding(QMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l));
    return card;
}

} // namespace

BusinessApplicationScreen::BusinessApplicationScreen(AppStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_industries(store.industries().all())
{
    // Some industry is always chosen, even before the catalogue arrives or if the store has none.
    m_industryId = m_industries.isEmpty() ? Industry::beauty().id : m_industries.first().id;

    QVBoxLayout* outer = ui::column(this);
    m_bar = new DSAppBar(this);
    outer->addWidget(m_bar);
    m_header = new DSStepHeader(stepCount, this);
    m_header->setObjectName(u"stepHeader"_s);
    outer->addWidget(m_header);
    m_stack = new DSStepStack(this);
    outer->addWidget(m_stack, 1);
    // The order of these calls gives the step numbers: 0 for what, 1 for services, 2 for where.
    m_stack->add(buildWhatStep());
    m_stack->add(buildServicesStep());
    m_stack->add(buildWhereStep());
    outer->addWidget(buildActionBar());

    // Back on steps 1 and 2 goes one step back; on step 0 it leaves.
    Navigator::setPopGuard(this, [this] {
        // Returning false keeps the page open, since the guard has already handled the request by
        // moving one step.
        if (m_step > 0) {
            back();
            return false;
        }
        return true;
    });

    // value(0) gives an empty string when the industry has no categories. The first render comes
    // last, because it touches controls from all three steps and from the action bar.
    m_category = industry().categories.value(0);
    render();
}

// ---- building

DSPage* BusinessApplicationScreen::stepPage()
{
    auto* page = new DSPage;
    page->setBottomPadding(DS::Space::xl);
    return page;
}

DSPage* BusinessApplicationScreen::buildWhatStep()
{
    // The controls are made without texts here and in the other builders; render supplies them,
    // which is what lets a language change work without rebuilding.
    DSPage* page = stepPage();
    m_tiles = new DSTileGrid;
    m_tiles->setObjectName(u"industries"_s);
    page->addBlock(captioned(&m_industryLabel, m_tiles));
    m_categoryBlock = captioned(&m_categoryLabel, buildCategoryRow());
    page->addBlock(m_categoryBlock);
    m_name = new DSField(QString());
    m_name->setObjectName(u"businessName"_s);
    page->addBlock(m_name);
    // The control reports an index, which is turned into an id at once, so m_kind can go into the
    // application unchanged.
    m_kindChoice = new DSSegmented(int(kindIds.size()), [this](int i) {
        m_kind = kindIds.value(i);
        render();
    });
    m_kindChoice->setObjectName(u"kind"_s);
    page->addBlock(captioned(&m_kindLabel, m_kindChoice));
    page->addBlock(buildStaffCard());
    return page;
}

QWidget* BusinessApplicationScreen::buildCategoryRow()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are hidden, so the chips read as a plain row that can still move sideways
    // when it is too long.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setObjectName(u"categories"_s);
    chips->setAutoFillBackground(false);
    m_categoryRow = ui::row(chips, DS::Space::s);
    // The stretch stays last and pushes the chips to the left; syncCategoryChips inserts them in
    // front of it.
    m_categoryRow->addStretch(1);
    scroll->setWidget(chips);
    // A temporary chip is measured to make the row exactly one chip high; a scroll area's own size
    // hint would not follow its content that closely.
    scroll->setFixedHeight(DSChip(u"A"_s, false, {}).sizeHint().height());
    return scroll;
}

DSCard* BusinessApplicationScreen::buildStaffCard()
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::s);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_staffText = new DSText(QString(), [] { return T::numeric(T::headline()); });
    m_staffText->setObjectName(u"staffCount"_s);
    texts->addWidget(m_staffText);
    m_staffCaption = new DSText(QString(), T::caption);
    m_staffCaption->setColorFn([] { return DS::palette().inkSecondary; });
    texts->addWidget(m_staffCaption);
    row->addLayout(texts, 1);
    // No action is given here, because render sets or removes it according to the count.
    m_fewer = new DSIconButton(u"remove"_s, {}, body);
    m_fewer->setObjectName(u"fewer"_s);
    row->addWidget(m_fewer);
    // There is no upper limit on the count.
    m_more = new DSIconButton(u"add"_s, [this] {
        ++m_staffCount;
        render();
    }, body);
    m_more->setObjectName(u"more"_s);
    row->addWidget(m_more);
    return paddedCard(body);
}

DSPage* BusinessApplicationScreen::buildServicesStep()
{
    DSPage* page = stepPage();
    m_servicesLine = ui::secondaryText(T::callout);
    page->addBlock(m_servicesLine);
    auto* list = new QWidget;
    QVBoxLayout* listCol = ui::column(list);
    // Catalogue rows and the user's own rows sit in separate boxes, so one list can be rebuilt
    // without disturbing the other, and the index of a catalogue row matches its id in
    // m_rowServiceIds.
    auto* serviceBox = new QWidget(list);
    serviceBox->setObjectName(u"serviceRows"_s);
    m_serviceRows = ui::column(serviceBox);
    listCol->addWidget(serviceBox);
    auto* customBox = new QWidget(list);
    customBox->setObjectName(u"customRows"_s);
    m_customRows = ui::column(customBox);
    listCol->addWidget(customBox);
    listCol->addWidget(buildCustomInput());
    auto* card = new DSCard(list);
    card->setPadding(QMargins(0, DS::Space::xs, 0, DS::Space::xs));
    page->addBlock(card);
    m_servicesErrorLine = new DSInlineError(QString());
    m_servicesErrorLine->setObjectName(u"servicesError"_s);
    page->addBlock(m_servicesErrorLine);
    return page;
}

QWidget* BusinessApplicationScreen::buildCustomInput()
{
    auto* addRow = new QWidget;
    QHBoxLayout* addLayout = ui::row(addRow, DS::Space::s);
    addLayout->setContentsMargins(DS::Space::s, DS::Space::s, DS::Space::s, DS::Space::s);
    m_customInput = new QLineEdit;
    m_customInput->setObjectName(u"customInput"_s);
    // Enter and the button share addCustom, so both trim and check the text alike.
    connect(m_customInput, &QLineEdit::returnPressed, this, [this] { addCustom(); });
    // The input gets a frame as its parent, which render looks up again to set the hint.
    addLayout->addWidget(dsInput(m_customInput, QString()), 1);
    m_addCustom = new DSButton(QString(), DS::st::side, [this] { addCustom(); }, addRow);
    m_addCustom->setObjectName(u"addCustom"_s);
    m_addCustom->setFixedWidth(DSActionBar::leadingWidth);
    addLayout->addWidget(m_addCustom);
    return addRow;
}

DSPage* BusinessApplicationScreen::buildWhereStep()
{
    DSPage* page = stepPage();
    m_city = new DSField(QString());
    m_city->setObjectName(u"city"_s);
    m_city->setIcon(u"location_city"_s);
    // The city starts filled in, so the error for a missing city appears only after the user has
    // cleared it.
    m_city->setText(u"Бишкек"_s);
    page->addBlock(m_city);
    m_address = new DSField(QString());
    m_address->setObjectName(u"address"_s);
    m_address->setOptional(true);
    m_address->setIcon(u"location_on"_s);
    page->addBlock(m_address);
    m_about = new DSField(QString(), 4);
    m_about->setObjectName(u"about"_s);
    m_about->setOptional(true);
    page->addBlock(m_about);
    auto* noteBody = new QWidget;
    QHBoxLayout* noteRow = ui::row(noteBody, DS::Space::m);
    noteRow->addWidget(new DSIconView(u"verified_user_outlined"_s, noteIconSize,
                                      [] { return DS::palette().inkSecondary; }),
                       0, Qt::AlignTop);
    m_reviewNote = ui::secondaryText(T::caption);
    noteRow->addWidget(m_reviewNote, 1);
    page->addBlock(paddedCard(noteBody));
    return page;
}

QWidget* BusinessApplicationScreen::buildActionBar()
{
    auto* bar = new DSActionBar(this);
    m_backButton = bar->addLeading();
    m_backButton->setObjectName(u"back"_s);
    // The back action is the same at every step; the main button gets its action from render
    // instead.
    m_backButton->setOnPressed([this] { back(); });
    m_primary = bar->primary();
    m_primary->setObjectName(u"primary"_s);
    return bar;
}

BusinessApplicationScreen::~BusinessApplicationScreen() = default;

// ---- derived values

const Industry& BusinessApplicationScreen::industry() const
{
    // The result can refer to an element of m_industries, so don't keep it across a wait or past
    // the point where load replaces the list.
    for (const Industry& i : m_industries) {
        if (i.id == m_industryId)
            return i;
    }
    return Industry::beauty();
}

QList<Service> BusinessApplicationScreen::services() const
{
    // Empty until the catalogue has arrived; until then step 1 offers only the user's own
    // services.
    QList<Service> out;
    for (const Service& s : m_catalog) {
        if (s.industry->id == m_industryId)
            out << s;
    }
    return out;
}

QStringList BusinessApplicationScreen::industryIds() const
{
    QStringList ids;
    for (const Industry& i : m_industries)
        ids << i.id;
    return ids;
}

QStringList BusinessApplicationScreen::serviceIds() const
{
    QStringList ids;
    for (const Service& s : services())
        ids << s.id;
    return ids;
}

int BusinessApplicationScreen::industryColumns() const
{
    return m_tiles->columns();
}

QJsonObject BusinessApplicationScreen::application() const
{
    // Without an account the contact name is sent as an empty string.
    const QString contactName = m_store.account() ? m_store.account()->name : QString();
    // Optional fields left blank are sent as empty strings and not left out, so the object has the
    // same keys each time. Typed texts are trimmed in the same way as in the checks, so a name of
    // spaces can't pass there and arrive blank.
    return QJsonObject{
        {u"name"_s, m_name->text().trimmed()},
        {u"kind"_s, m_kind},
        {u"industry"_s, m_industryId},
        {u"category"_s, m_category},
        {u"serviceIds"_s, QJsonArray::fromStringList(m_selectedServiceIds)},
        {u"customServices"_s, QJsonArray::fromStringList(m_customServices)},
        {u"city"_s, m_city->text().trimmed()},
        {u"address"_s, m_address->text().trimmed()},
        {u"description"_s, m_about->text().trimmed()},
        {u"application"_s,
         QJsonObject{{u"contactName"_s, contactName}, {u"staffCount"_s, m_staffCount}, {u"comment"_s, QString()}}},
    };
}

// ---- loading

void BusinessApplicationScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A widget can be shown many times, but a second load would overwrite the name the user has
    // typed.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // Right after the first frame.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> BusinessApplicationScreen::load()
{
    QPointer<BusinessApplicationScreen> self(this);
    // The account's name is offered as a first guess for the business name.
    m_name->setText(m_store.account() ? m_store.account()->name : QString());
    m_category = industry().categories.value(0);
    render();
    auto task = m_store.catalogueOps().industryCatalogue();
    const std::optional<IndustryCatalogue> catalogue = co_await std::move(task);
    // The page may have been closed during the request; its members must not be touched then.
    if (!self)
        co_return;
    // Without a catalogue the store's industries stay in place, and the application can still be
    // completed with the user's own services.
    if (catalogue) {
        m_industries = catalogue->industries;
        m_catalog = catalogue->services;
        // Read again, because the new list can bring other categories for the same industry.
        m_category = industry().categories.value(0);
    }
    m_loaded = true;
    render();
}

// ---- actions

void BusinessApplicationScreen::chooseIndustry(const QString& id)
{
    m_industryId = id;
    // The chosen ids belong to the previous industry, and its rows are about to go, so they could
    // no longer be unticked. The user's own services are not tied to an industry and stay.
    m_selectedServiceIds.clear();
    m_category = industry().categories.value(0);
    render();
}

void BusinessApplicationScreen::toggleService(const QString& id, bool on)
{
    // Removing first means an id is held at most once, even if the same row reports "on" twice.
    m_selectedServiceIds.removeAll(id);
    if (on)
        m_selectedServiceIds << id;
    m_servicesError.clear();
    render();
}

void BusinessApplicationScreen::addCustom()
{
    const QString text = m_customInput->text().trimmed();
    if (text.isEmpty())
        return;
    // A title already in the list is not added again, but the input is cleared all the same. The
    // comparison is exact: "Cut" and "cut" are two services.
    if (!m_customServices.contains(text))
        m_customServices << text;
    m_customInput->clear();
    m_servicesError.clear();
    render();
}

void BusinessApplicationScreen::next()
{
    // Step 2 has no branch, because render gives its button sendIfValid instead. A failed check
    // stores its error and renders; a passed one clears it and lets goTo render.
    if (m_step == 0) {
        if (m_name->text().trimmed().isEmpty()) {
            m_nameError = txt::login::enterBusinessName();
            render();
            return;
        }
        m_nameError.clear();
        goTo(1);
    } else if (m_step == 1) {
        // One service is enough, whether from the catalogue or the user's own.
        if (m_selectedServiceIds.isEmpty() && m_customServices.isEmpty()) {
            m_servicesError = txt::login::pickService();
            render();
            return;
        }
        m_servicesError.clear();
        goTo(2);
    }
}

void BusinessApplicationScreen::back()
{
    // Going back checks nothing and clears no input, so the later steps are found as they were
    // left.
    if (m_step > 0)
        goTo(m_step - 1);
}

void BusinessApplicationScreen::goTo(int step)
{
    // The number is stored before rendering, since the header, the back button and the main button
    // all depend on it.
    m_step = step;
    m_stack->showStep(step);
    render();
}

void BusinessApplicationScreen::sendIfValid()
{
    if (m_city->text().trimmed().isEmpty()) {
        m_cityError = txt::login::enterCity();
        render();
        return;
    }
    m_cityError.clear();
    // The task is not awaited; it starts at once and reports its own outcome.
    send();
}

QCoro::Task<> BusinessApplicationScreen::send()
{
    const QPointer<BusinessApplicationScreen> self(this);
    const quint64 ticket = m_sending.begin();
    // Rendering right after begin shows the button as loading before the request goes out.
    render();
    // Stays false if the call throws, so an exception and a refusal end in the same failure toast.
    bool sent = false;
    try {
        auto task = m_store.accountOps().openBusiness(application());
        sent = co_await std::move(task);
    } catch (...) {
        ui::reportCaught("BusinessApplicationScreen::send");
    }
    // Self is tested first, as m_sending goes with the page. Only a ticket that end accepts may
    // report an outcome.
    if (!self || !m_sending.end(ticket))
        co_return;
    render();
    if (sent) {
        // The toast comes before the pop, while the page is still in place as its context. The
        // true handed to popPage is the page's result for its opener.
        showToast(this, txt::login::applicationSent(), ToastKind::success);
        if (Navigator* nav = Navigator::of(this))
            nav->popPage(this, QVariant(true));
    } else {
        // The page stays open with all its input, so the user can send again.
        showToast(this, txt::login::couldNotSend(), ToastKind::error);
    }
}

// ---- rendering

void BusinessApplicationScreen::refresh()
{
    render();
}

void BusinessApplicationScreen::render()
{
    namespace t = txt::login;
    // Every text is set on every call, so rendering again is enough after a language change. It
    // must stay repeatable: the sync methods rebuild rows only when their list has changed and
    // otherwise just update the selection.
    m_bar->setTitle(t::applicationTitle());
    m_header->set(m_step, t::stepTitle(m_step));

    // Step 0.
    m_industryLabel->setPlain(t::industry());
    syncIndustryTiles();
    m_categoryLabel->setPlain(t::category());
    syncCategoryChips();
    m_name->setLabel(t::businessName());
    m_name->setHelpText(t::businessNameHelp());
    m_name->setHint(t::businessNameHint());
    m_name->setError(m_nameError);
    m_kindLabel->setPlain(t::kind());
    m_kindChoice->setLabels(t::kinds());
    // The id is turned back into its index, the reverse of the callback in buildWhatStep.
    m_kindChoice->setSelected(int(kindIds.indexOf(m_kind)));
    m_staffText->setPlain(t::staffCount(m_staffCount));
    m_staffCaption->setPlain(t::includingYou());
    m_fewer->setTooltip(t::fewer());
    // At a count of 1 the button gets an empty action. From 3, two taps lead to 2 and then 1, and
    // the render after the second takes the action away, because the applicant is counted too.
    m_fewer->setOnTap(m_staffCount > 1 ? std::function<void()>([this] {
        m_staffCount = qMax(1, m_staffCount - 1);
        render();
    })
                                       : std::function<void()>());
    m_more->setTooltip(t::more());

    // Step 1.
    m_servicesLine->setPlain(t::servicesLine());
    syncServiceRows();
    m_customInput->setPlaceholderText(t::ownService());
    // The cast gives null if the input's direct parent is not such a frame; then only the
    // placeholder is set.
    if (auto* frame = qobject_cast<DSInputFrame*>(m_customInput->parentWidget()))
        frame->setHint(t::ownService());
    m_addCustom->setLabel(t::add());
    m_servicesErrorLine->setText(m_servicesError);
    m_servicesErrorLine->setVisible(!m_servicesError.isEmpty());

    // Step 2.
    m_city->setLabel(t::city());
    m_city->setError(m_cityError);
    m_address->setLabel(t::address());
    m_address->setHint(t::addressHint());
    m_about->setLabel(t::about());
    m_about->setHint(t::aboutHint());
    m_reviewNote->setPlain(t::reviewNote());

    // The action bar.
    m_backButton->setVisible(m_step > 0);
    m_backButton->setLabel(t::back());
    // Steps 0 and 1 lead on, step 2 sends. The label and the action use the same test and have to
    // change together.
    m_primary->setLabel(m_step < 2 ? t::next() : t::sendApplication());
    m_primary->setOnPressed(m_step < 2 ? std::function<void()>([this] { next(); })
                                       : std::function<void()>([this] { sendIfValid(); }));
    m_primary->setLoading(m_sending.busy());
}

void BusinessApplicationScreen::syncIndustryTiles()
{
    const QStringList ids = industryIds();
    // A tap on a tile comes here through chooseIndustry while that tile is still handling it. The
    // ids are unchanged then, so the tile is kept and only its selection is updated.
    if (ids != m_tileIds) {
        m_tileIds = ids;
        for (DSSelectTile* tile : std::as_const(m_tileById))
            ui::retire(tile);
        m_tileById.clear();
        QList<DSSelectTile*> tiles;
        for (const QString& id : ids) {
            // The id is captured by value, as the loop variable is gone by the time of the tap.
            auto* tile = new DSSelectTile(QString(), QString(), false, [this, id] { chooseIndustry(id); }, m_tiles);
            tile->setObjectName(u"industry_"_s + id);
            m_tileById.insert(id, tile);
            tiles << tile;
        }
        m_tiles->setTiles(tiles);
    }
    for (const Industry& i : m_industries) {
        DSSelectTile* tile = m_tileById.value(i.id);
        if (!tile)
            continue;
        // The English name is made from the id: "beauty" becomes "Beauty". An empty id stays
        // empty.
        const QString english = i.id.isEmpty() ? i.id : i.id.left(1).toUpper() + i.id.mid(1);
        tile->setLabel(isRussian ? i.title : english);
        tile->setIcon(i.icon());
        tile->setSelected(i.id == m_industryId);
    }
    m_tiles->updateGeometry();
}

void BusinessApplicationScreen::syncCategoryChips()
{
    const QStringList categories = industry().categories;
    // With fewer than two categories there is nothing to choose, so the whole block, caption
    // included, is hidden.
    m_categoryBlock->setVisible(categories.size() >= 2);
    // Choosing a chip leaves the list as it is, so the row is not rebuilt and only the selection
    // moves.
    if (categories != m_chipCategories) {
        m_chipCategories = categories;
        ui::clearLayout(m_categoryRow, 1);
        int at = 0;
        for (const QString& c : categories) {
            auto* chip = new DSChip(c, false, [this, c] {
                m_category = c;
                render();
            });
            chip->setObjectName(u"category_"_s + c);
            m_categoryRow->insertWidget(at++, chip);
        }
    }
    for (int i = 0; i < m_categoryRow->count(); ++i) {
        // The stretch at the end has no widget, so the cast gives null and it is skipped. A chip
        // is matched by its accessible text, which therefore has to equal the category.
        if (auto* chip = qobject_cast<DSChip*>(m_categoryRow->itemAt(i)->widget()))
            chip->setSelected(chip->accessibleText() == m_category);
    }
}

void BusinessApplicationScreen::syncServiceRows()
{
    const QList<Service> list = services();
    QStringList ids;
    for (const Service& s : list)
        ids << s.id;
    // Ticking a service changes no ids, so the row just clicked survives; choosing another
    // industry normally gives other ids and new rows.
    if (ids != m_rowServiceIds) {
        m_rowServiceIds = ids;
        ui::clearLayout(m_serviceRows);
        for (const Service& s : list) {
            const QString id = s.id;
            auto* row = new DSCheckRow(s.title, false, [this, id](bool on) { toggleService(id, on); });
            row->setObjectName(u"service_"_s + id);
            m_serviceRows->addWidget(row);
        }
    }
    for (int i = 0; i < m_serviceRows->count(); ++i) {
        // The row at position i belongs to m_rowServiceIds[i]. Both this and the unchecked cast
        // hold only while the box contains nothing but these rows.
        auto* row = static_cast<DSCheckRow*>(m_serviceRows->itemAt(i)->widget());
        row->setValue(m_selectedServiceIds.contains(m_rowServiceIds.value(i)));
    }
    // The user's own rows start ticked, and unticking one removes its title from the list. With
    // "A" and "B", unticking "A" leaves "B" alone, the lists differ, and the rows are built again.
    if (m_customServices != m_rowCustom) {
        m_rowCustom = m_customServices;
        ui::clearLayout(m_customRows);
        for (const QString& title : m_customServices) {
            auto* row = new DSCheckRow(title, true, [this, title](bool on) {
                if (!on)
                    m_customServices.removeAll(title);
                render();
            });
            row->setObjectName(u"custom_"_s + title);
            m_customRows->addWidget(row);
        }
    }
}

QWidget* newBusinessApplication(AppStore& store)
{
    // The page is made without a parent, so the caller takes it over. The store is kept by
    // reference and must outlive it.
    return new BusinessApplicationScreen(store);
}
