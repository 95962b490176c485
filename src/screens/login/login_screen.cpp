/*
 * Runs sign-in by an e-mailed code on one card that swaps between an e-mail, a code and a contact
 * step, with a browser sign-in beside it. User actions start coroutines that call
 * m_store.accountOps(), and settle() lets an answer through only while the screen lives and the
 * ticket is current. The handlers then change members and call render(), which puts that state
 * into the widgets. setStep() builds the code and contact steps when they are first needed, so
 * their pointers must be tested before use. Code request, sign-in and registration share
 * m_attempt, so a newer one replaces an older; the browser start, its polling and the option query
 * each have their own.
 */
#include "screens/login/login_screen.h"

#include "core/app_store.h"
#include "core/store_keys.h"
#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_tiles.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "screens/login/login_texts.h"
#include "ui/launch.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QVariantAnimation>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// With the padding of 20 on both sides, the column grows with the page up to a width of 460 and is
// centred beyond that.
constexpr int columnMaxWidth = 420;
constexpr int pagePadding = 20;
// The digit filter, canSignIn() and both automatic sign-ins count against this value. The hint of
// the code field is a separate literal with six dots.
constexpr int codeLength = 6;
constexpr int logoSize = 132;
// The page's gaps: logo to subtitle, subtitle to card, card to hint, hint to footer.
constexpr int logoGap = 14;
constexpr int subtitleGap = 28;
constexpr int hintGap = 18;
constexpr int footerGap = DS::Space::xs;
// A step's gaps: title to line, line to its first field, between fields.
constexpr int lineGap = 6;
constexpr int fieldsGap = 20;
constexpr int fieldGap = 14;

QString defaultSiteBase()
{
    return u"https://ulvo.app"_s;
}

// The label stays empty here because render() sets it in the language in force.
DSField* stepField(const QString& name, const QString& icon, QWidget* parent)
{
    auto* field = new DSField(QString(), 1, parent);
    field->setObjectName(name);
    field->setIcon(icon);
    return field;
}

// The handler may be empty: getCode, signIn and done get theirs from render(), which renews it
// whenever the state changes.
DSButton* namedButton(const QString& name, const DSButtonStyle& style, std::function<void()> onPressed,
                      QWidget* parent)
{
    auto* button = new DSButton(QString(), style, std::move(onPressed), parent);
    button->setObjectName(name);
    return button;
}

} // namespace

LoginScreen::LoginScreen(AppStore& store, Clock& clock, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock)
{
    QWidget* content = buildPage();
    QVBoxLayout* col = ui::column(content);
    m_logo = new BrandLogo(logoSize, content);
    col->addWidget(m_logo, 0, Qt::AlignHCenter);
    col->addSpacing(logoGap);
    m_subtitle = ui::secondaryText(T::callout, content);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_subtitle);
    col->addSpacing(subtitleGap);
    col->addWidget(buildCard());
    col->addSpacing(hintGap);
    m_hint = ui::secondaryText(T::caption, content);
    m_hint->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_hint);
    col->addSpacing(footerGap);
    col->addLayout(buildFooter(content));

    // The chip is a child of the screen and not of the scrolled page, so it stays in its corner
    // while the page scrolls. No layout holds it; placeLanguageChip() positions it.
    m_language = new DSChip(QString(), false, [this] { m_store.setLanguage(!m_store.isRussian()); }, this);
    m_language->setObjectName(u"language"_s);
    m_language->setIcon(u"language"_s);
    // The texts were created empty, so this first render has to follow the building of the e-mail
    // step, the footer and the chip, all of which it touches without a null test.
    render();
}

LoginScreen::~LoginScreen() = default;

// ---- building

QWidget* LoginScreen::buildPage()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so long texts wrap and make the page taller; with the
    // horizontal bar off, nothing could be reached sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    DS::styleScrollBars(scroll);
    ui::column(this)->addWidget(scroll);

    auto* body = new DSBackdrop;
    scroll->setWidget(body);
    QVBoxLayout* bodyRows = ui::column(body);
    bodyRows->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    // This stretch and the one below centre the column vertically. When the content is taller than
    // the viewport they shrink to nothing and the page scrolls.
    bodyRows->addStretch(1);
    QHBoxLayout* centre = ui::row();
    bodyRows->addLayout(centre);
    bodyRows->addStretch(1);
    // The stretches on either side centre the column, not an alignment: an aligned item loses its
    // maximum width in the layout, so the wrapped texts would be measured at the full page width and
    // the column given less height than it needs at its real width.
    auto* content = new QWidget(body);
    content->setMaximumWidth(columnMaxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(0);
    // With stretch 1 the column is served first, up to its maximum, and the rest goes to the
    // sides. On a page 1000 wide, 960 remain inside the padding: 420 for the column and 270 on
    // either side.
    centre->addWidget(content, 1);
    centre->addStretch(0);
    return content;
}

QWidget* LoginScreen::buildCard()
{
    auto* steps = new QWidget;
    QVBoxLayout* stepRows = ui::column(steps);
    m_card = new DSCard(steps);
    m_card->setPadding(QMargins(DS::Space::xl, DS::Space::xl, DS::Space::xl, DS::Space::xl));
    m_card->setRadius(DS::Radius::large);
    m_cardAnimation = new QVariantAnimation(this);
    // Each tick pins both the minimum and the maximum height, so the card follows the animation
    // and not its content.
    connect(m_cardAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_card->setFixedHeight(v.toInt()); });
    // Lifts both limits at the end of a run; otherwise the card would keep the last height and
    // could not grow for an error line or a longer text.
    connect(m_cardAnimation, &QVariantAnimation::finished, this, [this] {
        m_card->setMinimumHeight(0);
        m_card->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    // Kept so that setStep() can add the other two steps later.
    m_stepRows = stepRows;
    stepRows->addWidget(m_emailStep = buildEmailStep());
    return m_card;
}

DSFormStep* LoginScreen::buildEmailStep()
{
    auto* step = new DSFormStep;
    m_emailLine = step->addLine(lineGap);
    m_email = step->add(stepField(u"email"_s, u"mail_outlined"_s, step), fieldsGap);
    m_email->setKeyboardType(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setHint(u"name@example.com"_s);
    m_email->setTextStyle(T::largeEntry());
    m_email->setAutofocus(true);
    m_email->setOnChanged([this](const QString&) { render(); });
    // Enter does not go through the button, so it has to ask canRequest() itself.
    m_email->setOnSubmitted([this](const QString&) {
        if (canRequest())
            requestCode();
    });
    m_getCode = step->add(namedButton(u"getCode"_s, DS::st::primary, {}, step), DS::Space::l);
    // A widget of fixed height and not a layout spacing, because render() hides the gap together
    // with the button below it.
    m_appleGap = step->add(new QWidget, 0);
    m_appleGap->setFixedHeight(DS::Space::s);
    m_apple = step->add(namedButton(u"apple"_s, DS::st::secondary, [this] { signInInBrowser(); }, step), 0);
    m_apple->setIcon(u"apple"_s);

    // Takes the place of the m_apple button while a browser sign-in is being polled; render()
    // shows one or the other.
    m_browserWait = step->add(new QWidget, 0);
    m_browserWait->setObjectName(u"browserWait"_s);
    QVBoxLayout* wait = ui::column(m_browserWait);
    wait->addSpacing(DS::Space::m);
    m_browserCaption = ui::secondaryText(T::caption, m_browserWait);
    m_browserCaption->setAlignment(Qt::AlignHCenter);
    wait->addWidget(m_browserCaption);
    wait->addSpacing(DS::Space::xs);
    m_browserCancel = new TextAction(QString(), [this] { stopBrowser(); }, m_browserWait);
    m_browserCancel->setObjectName(u"browserCancel"_s);
    wait->addWidget(m_browserCancel, 0, Qt::AlignHCenter);
    return step;
}

DSFormStep* LoginScreen::buildCodeStep()
{
    auto* step = new DSFormStep;
    QHBoxLayout* sent = ui::row();
    m_sentTo = new DSText(QString(), T::callout, step);
    m_sentTo->setColorFn([] { return DS::palette().inkSecondary; });
    m_sentTo->setObjectName(u"sentTo"_s);
    sent->addWidget(m_sentTo, 0);
    m_change = new TextAction(QString(), [this] { changeAddress(); }, step);
    m_change->setObjectName(u"change"_s);
    sent->addWidget(m_change);
    sent->addStretch(1);
    step->addLayout(sent, DS::Space::xxs);
    m_code = step->add(stepField(u"code"_s, u"lock_outlined"_s, step), fieldGap);
    m_code->setKeyboardType(Qt::ImhDigitsOnly);
    m_code->setHint(u"••••••"_s);
    m_code->setTextStyle(T::codeEntry());
    m_code->setOnChanged([this](const QString&) { render(); });
    // QLineEdit emits textEdited for the user's edits but not for setText(). The texts set by
    // runRequestCode(), runSignIn() and codeEdited() itself therefore do not come back through
    // this slot.
    connect(m_code->lineEdit(), &QLineEdit::textEdited, this, &LoginScreen::codeEdited);
    m_testCodeLine = step->add(new DSText(QString(), [] {
        TextStyle s = T::caption();
        s.font.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        return s;
    }), DS::Space::s);
    m_testCodeLine->setObjectName(u"testCode"_s);
    m_signIn = step->add(namedButton(u"signIn"_s, DS::st::primary, {}, step), DS::Space::s);
    m_resend = step->add(new TextAction(QString(), [this] { resendCode(); }), DS::Space::xs, Qt::AlignHCenter);
    m_resend->setObjectName(u"resend"_s);
    return step;
}

DSFormStep* LoginScreen::buildContactStep()
{
    auto* step = new DSFormStep;
    m_contactLine = step->addLine(lineGap);
    m_name = step->add(stepField(u"name"_s, u"person_outlined"_s, step), fieldsGap);
    m_name->setOnChanged([this](const QString&) { render(); });
    m_phone = step->add(stepField(u"phone"_s, u"phone_outlined"_s, step), fieldGap);
    m_phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    m_phone->setHint(u"+996 700 123 456"_s);
    // The prefilled prefix counts towards the digits that canRegister() asks for.
    m_phone->setText(u"+996 "_s);
    m_phone->setOnChanged([this](const QString&) { render(); });
    m_phone->setOnSubmitted([this](const QString&) {
        if (canRegister())
            registerAccount();
    });
    m_done = step->add(namedButton(u"done"_s, DS::st::primary, {}, step), DS::Space::l);
    return step;
}

QLayout* LoginScreen::buildFooter(QWidget* content)
{
    QHBoxLayout* footer = ui::row();
    footer->addStretch(1);
    m_footerLead = new DSText(QString(), T::caption, content);
    m_footerLead->setColorFn([] { return DS::palette().inkSecondary; });
    footer->addWidget(m_footerLead);
    const auto footerStyle = [] { return T::caption().withWeight(QFont::DemiBold); };
    m_terms = new TextAction(QString(), [this] { openSitePage(u"/terms"_s); }, content);
    m_terms->setObjectName(u"terms"_s);
    m_terms->setStyle(footerStyle);
    footer->addWidget(m_terms);
    m_privacy = new TextAction(QString(), [this] { openSitePage(u"/privacy"_s); }, content);
    m_privacy->setObjectName(u"privacy"_s);
    m_privacy->setStyle(footerStyle);
    footer->addWidget(m_privacy);
    footer->addStretch(1);
    return footer;
}

// ---- derived values

QString LoginScreen::trimmedEmail() const
{
    // The code step keeps no copy of the address: sign-in and the "sent to" text read it again
    // from the hidden e-mail field. Going through this method keeps the address that was checked
    // the same as the one that is sent.
    return m_email->text().trimmed().toLower();
}

bool LoginScreen::emailLooksRight(const QString& trimmedEmail)
{
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(trimmedEmail).hasMatch();
}

bool LoginScreen::canRequest() const
{
    return emailLooksRight(trimmedEmail()) && !busy();
}

bool LoginScreen::canSignIn() const
{
    // m_code is null until the code step is built. Only the length is tested here, as codeEdited()
    // has already reduced typed text to digits.
    return m_code && m_code->text().size() >= codeLength && !busy();
}

bool LoginScreen::canRegister() const
{
    // The prefix 996 gives 3 of the 11 digits, so at least 8 more must be typed. The test of
    // m_contactStep comes first because m_name and m_phone exist only with that step.
    return m_contactStep && m_name->text().trimmed().size() >= 2 && digitsOf(m_phone->text()).size() >= 11 &&
           !busy();
}

QString LoginScreen::message(const QString& code, bool russian)
{
    return txt::login::message(code, russian);
}

// ---- the e-mail code

void LoginScreen::requestCode()
{
    // The button and Enter have passed canRequest() before they get here, but resendCode() checks
    // only the running request and the quiet period.
    if (!emailLooksRight(trimmedEmail())) {
        m_error = message(u"invalid_email"_s, isRussian);
        render();
        return;
    }
    runRequestCode();
}

void LoginScreen::resendCode()
{
    // m_resendFrom is invalid until a code has been sent once, and then no quiet period applies. A
    // tap that comes too early is ignored without a message.
    if (busy() || (m_resendFrom.isValid() && m_clock.now() < m_resendFrom))
        return;
    requestCode();
}

// The attempt's answer, or `failed` when the call threw; none once the screen is gone or a later
// attempt has begun (or this one was dropped). The call is made at once, inside.
template <typename Result, typename Call>
QCoro::Task<std::optional<Result>> LoginScreen::settle(ui::Latest* latest, quint64 ticket, Call call, Result failed)
{
    // The screen can be deleted during the wait below, and `this` would not show it.
    const QPointer<LoginScreen> self(this);
    // Preset to the failure value, so a call that throws leaves it in place and callers handle it
    // like an ordinary answer.
    Result answer = std::move(failed);
    try {
        // `call` is a by-value parameter and so lives in this coroutine's frame: what the lambda
        // captured, such as the e-mail or the code, stays valid until the answer is in.
        auto task = call();
        answer = co_await std::move(task);
    } catch (...) {
        ui::reportCaught("LoginScreen::settle");
    }
    // The order matters: `latest` points to a member of the screen, so it may be touched only
    // after `self` has proved to be alive.
    if (!self || !latest->end(ticket))
        co_return std::nullopt;
    co_return answer;
}

// Common start of the three calls that share m_attempt. The ticket is taken and the old error
// cleared before render(), so the card is drawn for the new attempt.
quint64 LoginScreen::beginAttempt()
{
    const quint64 ticket = m_attempt.begin();
    m_error.clear();
    render();
    return ticket;
}

QCoro::Task<> LoginScreen::runRequestCode()
{
    // The address is copied into the lambda now, so later typing cannot change a request under
    // way. The failure value carries the code "offline", which message() turns into a text just
    // like a code from the store.
    auto settled = settle(&m_attempt, beginAttempt(),
                          [this, email = trimmedEmail()] { return m_store.accountOps().requestEmailCode(email); },
                          EmailCodeResult{std::nullopt, u"offline"_s});
    const std::optional<EmailCodeResult> reply = co_await std::move(settled);
    // No reply can mean that the screen has been deleted, so no member may be touched before this
    // test. The other coroutines here keep the same rule.
    if (!reply)
        co_return;
    if (!reply->error) {
        // The quiet period starts only after a success; a failed request can be repeated at once.
        m_resendFrom = m_clock.now().addMSecs(resendQuietMs);
        // Must come before m_code is used, since the first call builds the code step. On a resend
        // the step is already current and the call does nothing.
        setStep(Step::code);
        m_testCode = reply->debugCode;
        // Without a code in the reply this empties the field, so an earlier code does not remain
        // after a resend.
        m_code->setText(reply->debugCode.value_or(QString()));
    } else {
        m_error = message(*reply->error, isRussian);
    }
    render();
    // A reply that carries the code leads straight into sign-in (only under the developer setting,
    // which is the only way the store passes a code on).
    if (m_step == Step::code && m_code->text().size() >= codeLength)
        signIn();
}

void LoginScreen::codeEdited(const QString& text)
{
    // Digits only, at most six; a pasted "123-456" keeps its digits.
    QString digits;
    for (const QChar c : text) {
        // isDigit() also accepts digits of other scripts, so the bound of 128 narrows it to 0-9.
        // "12a34567" becomes "123456": the letter is skipped and the seventh digit dropped.
        if (c.isDigit() && c.unicode() < 128 && digits.size() < codeLength)
            digits.append(c);
    }
    // Rewriting only on a difference leaves ordinary typing alone. setText() puts the cursor at
    // the end, so its position is saved first and limited to the new length: after pasting
    // "123-456" it goes from 7 to 6.
    if (digits != text) {
        QLineEdit* edit = m_code->lineEdit();
        const int cursor = qMin(edit->cursorPosition(), int(digits.size()));
        edit->setText(digits);
        edit->setCursorPosition(cursor);
    }
    render();
    // Only a user's edit signs in by itself, and never over a running request.
    if (digits.size() == codeLength && !busy())
        signIn();
}

void LoginScreen::signIn()
{
    runSignIn();
}

QCoro::Task<> LoginScreen::runSignIn()
{
    auto settled = settle(&m_attempt, beginAttempt(),
                          [this, email = trimmedEmail(), code = m_code->text()] {
                              return m_store.accountOps().signInWithEmail(email, code);
                          },
                          EmailSignInResult{u"offline"_s, std::nullopt});
    const std::optional<EmailSignInResult> reply = co_await std::move(settled);
    if (!reply)
        co_return;
    // A ticket means that the account still needs contact details; runRegister() sends it along
    // with them. With neither ticket nor error, this screen has nothing more to do than render.
    if (reply->ticket) {
        m_linkTicket = reply->ticket;
        setStep(Step::contact);
    } else if (reply->error) {
        // The field is emptied along with the message, so typing six digits again starts the next
        // sign-in by itself.
        m_error = message(*reply->error, isRussian);
        if (m_code)
            m_code->setText(QString());
    }
    render();
}

void LoginScreen::registerAccount()
{
    runRegister();
}

QCoro::Task<> LoginScreen::runRegister()
{
    // The phone is sent as a plus sign and bare digits: "+996 700 123 456" becomes
    // "+996700123456".
    auto settled = settle(&m_attempt, beginAttempt(),
                          [this, link = m_linkTicket.value_or(QString()), name = m_name->text(),
                           phone = u"+"_s + digitsOf(m_phone->text())] {
                              return m_store.accountOps().registerAccount(link, name, phone);
                          },
                          std::optional<QString>(u"offline"_s));
    // The outer optional is empty when the answer no longer counts; the inner one is empty when
    // registration succeeded and otherwise holds an error code.
    const std::optional<std::optional<QString>> answer = co_await std::move(settled);
    if (!answer)
        co_return;
    const std::optional<QString>& code = *answer;
    // The ticket is no longer accepted, so the user starts again from the address. As the step has
    // changed by the time of render(), the message appears under the e-mail field.
    if (code == u"invalid_token") {
        m_linkTicket.reset();
        setStep(Step::email);
    }
    if (code)
        m_error = message(*code, isRussian);
    render();
}

void LoginScreen::changeAddress()
{
    // A request still under way belongs to the address being changed: its answer is dropped.
    m_attempt.drop();
    if (m_code)
        m_code->setText(QString());
    // Cleared before setStep(), which renders: a leftover error would be drawn under the e-mail
    // field. The address itself stays there to be corrected.
    m_error.clear();
    setStep(Step::email);
    render();
}

// ---- the browser sign-in

void LoginScreen::signInInBrowser()
{
    // A second tap while a start is awaited would orphan the first attempt.
    if (m_browserStart.busy())
        return;
    runBrowserStart();
}

QCoro::Task<> LoginScreen::runBrowserStart()
{
    auto settled = settle(&m_browserStart, m_browserStart.begin(),
                          [this] { return m_store.accountOps().startBrowserSignIn(); },
                          std::optional<BrowserSignIn>());
    // An empty outer optional means that this start no longer counts, an empty inner one that no
    // browser sign-in could be started; only the latter is reported.
    const std::optional<std::optional<BrowserSignIn>> started = co_await std::move(settled);
    if (!started)
        co_return;
    const std::optional<BrowserSignIn>& attempt = *started;
    if (!attempt) {
        m_error = txt::login::noServer();
        render();
        co_return;
    }
    m_error.clear();
    // The store passes on only an https page (http only beside a loopback API).
    QDesktopServices::openUrl(QUrl(attempt->url, QUrl::StrictMode));
    // The old timer goes first, so it cannot tick into the new attempt. The new ticket then
    // retires a check still awaited for the old one, and the timer starts only when attempt and
    // ticket are both in place.
    m_browserTimer.reset();
    m_browserAttempt = *attempt;
    m_browserTicket = m_browserPoll.begin();
    m_browserTimer = m_clock.createTimer();
    connect(m_browserTimer.get(), &ClockTimer::timeout, this, &LoginScreen::pollBrowser);
    m_browserTimer->start(std::chrono::milliseconds(browserPollMs));
    render();
}

void LoginScreen::pollBrowser()
{
    if (m_browserAttempt)
        runBrowserCheck(m_browserTicket, *m_browserAttempt);
}

// The attempt is taken by value because stopBrowser() may reset m_browserAttempt while this check
// is awaited.
QCoro::Task<> LoginScreen::runBrowserCheck(quint64 ticket, BrowserSignIn attempt)
{
    // A check of a stopped attempt ends in nothing, though a session it brings still signs in.
    auto settled = settle(&m_browserPoll, ticket,
                          [this, attempt] { return m_store.accountOps().checkBrowserSignIn(attempt.id, attempt.secret); },
                          std::optional<bool>(false));
    // The comparison with false below is deliberate in form: an empty optional is not equal to
    // false, so a refusal goes on to stopBrowser(), whereas a plain negation would treat it as
    // "not finished yet".
    const std::optional<std::optional<bool>> answer = co_await std::move(settled);
    // false: not finished yet (or out of reach), ask again at the next tick. A session (true) or
    // a refusal (none) ends this attempt; a refusal says nothing.
    if (!answer || *answer == false)
        co_return;
    if (m_browserTimer)
        stopBrowser();
}

// Serves both the cancel link and a finished attempt. Dropping the ticket makes settle() discard
// the answer of a check still awaited.
void LoginScreen::stopBrowser()
{
    m_browserTimer.reset();
    m_browserAttempt.reset();
    m_browserPoll.drop();
    render();
}

void LoginScreen::checkOptions()
{
    askApple();
}

QCoro::Task<> LoginScreen::askApple()
{
    // A failed query counts as false, so the button is not offered then.
    auto settled = settle(&m_appleAsk, m_appleAsk.begin(), [this] { return m_store.accountOps().appleOn(); }, false);
    const std::optional<bool> offered = co_await std::move(settled);
    if (!offered || *offered == m_appleOffered)
        co_return;
    m_appleOffered = *offered;
    render();
}

// ---- steps and rendering

void LoginScreen::setStep(Step step)
{
    if (step == m_step)
        return;
    // Read before the steps are swapped, as this is where the height animation starts.
    const int from = m_card->height();
    m_step = step;
    // Index 1 is the place right after the e-mail step.
    if (step == Step::code && !m_codeStep)
        m_stepRows->insertWidget(1, m_codeStep = buildCodeStep());
    if (step == Step::contact && !m_contactStep)
        m_stepRows->addWidget(m_contactStep = buildContactStep());
    m_emailStep->setVisible(step == Step::email);
    if (m_codeStep)
        m_codeStep->setVisible(step == Step::code);
    if (m_contactStep)
        m_contactStep->setVisible(step == Step::contact);
    // Must follow the building, to fill the empty labels, and precede the measuring, since texts
    // and errors affect the height.
    render();
    // Before the screen is shown there is nothing to animate, and the card simply takes its
    // natural height.
    if (isVisible() && from > 0) {
        QLayout* layout = m_card->layout();
        layout->activate();
        // Asks the layout and not the card, whose own height may still be pinned by a running
        // animation. Wrapped texts make the height depend on the width, hence the two cases.
        const int to = layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_card->width())
                                                   : layout->totalSizeHint().height();
        // stop() does not emit finished, so the limits stay in force until the new run ends.
        m_cardAnimation->stop();
        m_cardAnimation->setDuration(DS::motion(220));
        m_cardAnimation->setEasingCurve(QEasingCurve::OutCubic);
        m_cardAnimation->setStartValue(from);
        m_cardAnimation->setEndValue(to);
        // Holds the old height until the first tick; without it the card could jump to its new
        // size. It has to come before start(), because the finished handler lifts the limits
        // again.
        m_card->setFixedHeight(from);
        m_cardAnimation->start();
    }
    focusStep();
}

void LoginScreen::focusStep()
{
    DSField* field = m_step == Step::email ? m_email : m_step == Step::code ? m_code : m_name;
    // A field is not visible while the screen is hidden, so a step set before then gets its focus
    // from showEvent().
    if (field->lineEdit() && field->isVisible())
        field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::refresh()
{
    render();
}

// Can be called at any time and as often as needed: it derives everything from the members and
// skips steps that are not built yet.
void LoginScreen::render()
{
    namespace t = txt::login;
    m_subtitle->setPlain(t::subtitle(AppStore::isDesktop));
    m_hint->setPlain(t::hint(AppStore::isDesktop));
    m_footerLead->setPlain(t::footerLead());
    m_terms->setLabel(t::terms());
    m_privacy->setLabel(t::privacy());
    m_language->setLabel(t::languageChip(m_store.isRussian()));
    m_language->setAccessibleName(t::language());
    const bool busy = this->busy();

    // E-mail step.
    m_emailStep->title()->setPlain(t::emailTitle());
    m_emailLine->setPlain(t::emailLine());
    m_email->setLabel(t::email());
    // m_error is one text for the whole screen; only the current step's field shows it, and the
    // others are cleared.
    m_email->setError(m_step == Step::email ? m_error : QString());
    m_getCode->setLabel(t::getCode());
    // The condition is evaluated at each render, which is why the fields call render() on every
    // change. An empty function leaves the button without an action.
    m_getCode->setOnPressed(canRequest() ? std::function<void()>([this] { requestCode(); }) : std::function<void()>());
    m_getCode->setLoading(busy);
    const bool running = browserRunning();
    m_appleGap->setVisible(!running && m_appleOffered);
    m_apple->setVisible(!running && m_appleOffered);
    m_apple->setLabel(t::signInWithApple());
    m_browserWait->setVisible(running);
    m_browserCaption->setPlain(t::browserCaption());
    m_browserCancel->setLabel(t::cancel());

    // Code step.
    if (m_codeStep) {
        m_codeStep->title()->setPlain(t::codeTitle());
        m_sentTo->setPlain(t::sentTo(trimmedEmail()));
        m_change->setLabel(t::change());
        m_code->setLabel(t::codeFromEmail());
        m_code->setError(m_step == Step::code ? m_error : QString());
        m_testCodeLine->setVisible(m_testCode.has_value());
        m_testCodeLine->setPlain(t::testCode(m_testCode.value_or(QString())));
        m_signIn->setLabel(t::signIn());
        m_signIn->setOnPressed(canSignIn() ? std::function<void()>([this] { signIn(); }) : std::function<void()>());
        m_signIn->setLoading(busy);
        m_resend->setLabel(t::resend());
        // Only a running request makes the link inactive; the quiet period is checked in
        // resendCode() when it is tapped.
        m_resend->setActive(!busy);
    }

    // Contact step.
    if (m_contactStep) {
        m_contactStep->title()->setPlain(t::contactTitle());
        m_contactLine->setPlain(t::contactLine());
        m_name->setLabel(t::fullName());
        m_phone->setLabel(t::phoneForSalon());
        // The contact step shows its error under the phone field, whatever the code was about.
        m_phone->setError(m_step == Step::contact ? m_error : QString());
        m_done->setLabel(t::done());
        m_done->setOnPressed(canRegister() ? std::function<void()>([this] { registerAccount(); }) : std::function<void()>());
        m_done->setLoading(busy);
    }

    // A new label can change the chip's width, so it has to be placed again.
    placeLanguageChip();
}

void LoginScreen::placeLanguageChip()
{
    // The size must be settled first, as the right-aligned position is worked out from the width.
    // raise() keeps the chip above the scroll area that fills the screen.
    m_language->adjustSize();
    m_language->move(width() - DS::Space::l - m_language->width(), DS::Space::s);
    m_language->raise();
}

void LoginScreen::openSitePage(const QString& path)
{
    QUrl url(m_store.prefs().text(Keys::siteBase).value_or(defaultSiteBase()).trimmed(), QUrl::StrictMode);
    // A path in the configured base is kept and its trailing slashes removed, so the joined path
    // has no double slash: "/site/" and "/terms" give "/site/terms", while "/" alone gives
    // "/terms". The encoded form keeps percent escapes intact for the strict setPath().
    QString base = url.path(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path, QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void LoginScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events come again when a window is restored or a page returns; the query and the
    // initial focus belong to the first one only.
    if (m_shown)
        return;
    m_shown = true;
    askApple();
    focusStep();
}

void LoginScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The chip is in no layout, so it has to follow the right edge by hand.
    placeLanguageChip();
}
