#include "screens/login/login_screen.h"

#include "core/store_keys.h"
#include "core/values.h"
#include "ui/ds.h"
#include "ui/ds_button.h"
#include "ui/ds_chip.h"
#include "ui/ds_field.h"
#include "ui/ds_layout.h"
#include "ui/ds_text.h"
#include "ui/ds_tiles.h"
#include "ui/text_action.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QVariantAnimation>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace {

constexpr int columnMaxWidth = 420;
constexpr int pagePadding = 20;
constexpr int codeLength = 6;

QString defaultSiteBase()
{
    return u"https://ulvo.app"_s;
}

class _Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::palette().background);
    }
};

QColor secondaryInk()
{
    return DS::palette().inkSecondary;
}

DSText* wrappedText(const QString& text, DSText::StyleFn style, QWidget* parent)
{
    auto* label = new DSText(text, std::move(style), parent);
    label->setWordWrap(true);
    return label;
}

QVBoxLayout* column(QWidget* w)
{
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

LoginScreen::LoginScreen(AppStore& store, Clock& clock, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock)
{
    auto* outer = column(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto* body = new _Backdrop;
    m_scroll->setWidget(body);
    auto* bodyRows = new QVBoxLayout(body);
    bodyRows->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    bodyRows->setSpacing(0);
    bodyRows->addStretch(1);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    bodyRows->addLayout(centre);
    bodyRows->addStretch(1);
    // The stretches on either side centre the column, not an alignment: an aligned item loses its
    // maximum width in the layout, so the wrapped texts would be measured at the full page width and
    // the column given less height than it needs at its real width.
    auto* content = new QWidget(body);
    content->setMaximumWidth(columnMaxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(0);
    centre->addWidget(content, 1);
    centre->addStretch(0);
    auto* col = column(content);

    m_logo = new BrandLogo(132, content);
    col->addWidget(m_logo, 0, Qt::AlignHCenter);
    col->addSpacing(14);
    m_subtitle = wrappedText(QString(), T::callout, content);
    m_subtitle->setColorFn(secondaryInk);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_subtitle);
    col->addSpacing(28);

    // The card and its three steps.
    auto* steps = new QWidget;
    auto* stepRows = column(steps);
    m_card = new DSCard(steps, content);
    m_card->setPadding(QMargins(24, 24, 24, 24));
    m_card->setRadius(24);
    col->addWidget(m_card);
    m_cardAnimation = new QVariantAnimation(this);
    connect(m_cardAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_card->setFixedHeight(v.toInt()); });
    connect(m_cardAnimation, &QVariantAnimation::finished, this, [this] {
        m_card->setMinimumHeight(0);
        m_card->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    // E-mail step.
    m_emailStep = new QWidget(steps);
    {
        auto* rows = column(m_emailStep);
        m_emailTitle = wrappedText(QString(), T::title, m_emailStep);
        m_emailTitle->setAccessibleRole(QAccessible::Heading);
        rows->addWidget(m_emailTitle);
        rows->addSpacing(6);
        m_emailLine = wrappedText(QString(), T::callout, m_emailStep);
        m_emailLine->setColorFn(secondaryInk);
        rows->addWidget(m_emailLine);
        rows->addSpacing(20);
        m_email = new DSField(QString(), 1, m_emailStep);
        m_email->setObjectName(u"email"_s);
        m_email->setIcon(u"mail_outlined"_s);
        m_email->setKeyboardType(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        m_email->setHint(u"name@example.com"_s);
        m_email->setTextStyle(T::body().withSize(20).withWeight(QFont::Medium));
        m_email->setAutofocus(true);
        m_email->setOnChanged([this](const QString&) { render(); });
        m_email->setOnSubmitted([this](const QString&) {
            if (canRequest())
                requestCode();
        });
        rows->addWidget(m_email);
        rows->addSpacing(16);
        m_getCode = new DSButton(QString(), {}, m_emailStep);
        m_getCode->setObjectName(u"getCode"_s);
        m_getCode->setButtonHeight(52);
        rows->addWidget(m_getCode);

        m_appleGap = new QWidget(m_emailStep);
        m_appleGap->setFixedHeight(8);
        rows->addWidget(m_appleGap);
        m_apple = new DSButton(QString(), [this] { signInInBrowser(); }, m_emailStep);
        m_apple->setObjectName(u"apple"_s);
        m_apple->setSecondary(true);
        m_apple->setIcon(u"apple"_s);
        m_apple->setButtonHeight(52);
        rows->addWidget(m_apple);

        m_browserWait = new QWidget(m_emailStep);
        m_browserWait->setObjectName(u"browserWait"_s);
        auto* wait = column(m_browserWait);
        wait->addSpacing(12);
        m_browserCaption = wrappedText(QString(), T::caption, m_browserWait);
        m_browserCaption->setColorFn(secondaryInk);
        m_browserCaption->setAlignment(Qt::AlignHCenter);
        wait->addWidget(m_browserCaption);
        wait->addSpacing(4);
        m_browserCancel = new TextAction(QString(), [this] { stopBrowser(); }, m_browserWait);
        m_browserCancel->setObjectName(u"browserCancel"_s);
        wait->addWidget(m_browserCancel, 0, Qt::AlignHCenter);
        rows->addWidget(m_browserWait);
    }
    stepRows->addWidget(m_emailStep);

    // Code step.
    m_codeStep = new QWidget(steps);
    {
        auto* rows = column(m_codeStep);
        m_codeTitle = wrappedText(QString(), T::title, m_codeStep);
        m_codeTitle->setAccessibleRole(QAccessible::Heading);
        rows->addWidget(m_codeTitle);
        rows->addSpacing(2);
        auto* sent = new QHBoxLayout;
        sent->setContentsMargins(0, 0, 0, 0);
        sent->setSpacing(0);
        m_sentTo = new DSText(QString(), T::callout, m_codeStep);
        m_sentTo->setColorFn(secondaryInk);
        m_sentTo->setObjectName(u"sentTo"_s);
        sent->addWidget(m_sentTo, 0);
        m_change = new TextAction(QString(), [this] { changeAddress(); }, m_codeStep);
        m_change->setObjectName(u"change"_s);
        sent->addWidget(m_change);
        sent->addStretch(1);
        rows->addLayout(sent);
        rows->addSpacing(14);
        m_code = new DSField(QString(), 1, m_codeStep);
        m_code->setObjectName(u"code"_s);
        m_code->setIcon(u"lock_outlined"_s);
        m_code->setKeyboardType(Qt::ImhDigitsOnly);
        m_code->setHint(u"••••••"_s);
        TextStyle codeStyle = T::numeric(T::title().withSize(26).withWeight(QFont::Bold));
        codeStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, 10);
        m_code->setTextStyle(codeStyle);
        m_code->setOnChanged([this](const QString&) { render(); });
        connect(m_code->lineEdit(), &QLineEdit::textEdited, this, &LoginScreen::codeEdited);
        rows->addWidget(m_code);
        rows->addSpacing(8);
        m_testCodeLine = new DSText(QString(), [] {
            TextStyle s = T::caption();
            s.font.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
            return s;
        }, m_codeStep);
        m_testCodeLine->setObjectName(u"testCode"_s);
        rows->addWidget(m_testCodeLine);
        rows->addSpacing(8);
        m_signIn = new DSButton(QString(), {}, m_codeStep);
        m_signIn->setObjectName(u"signIn"_s);
        m_signIn->setButtonHeight(52);
        rows->addWidget(m_signIn);
        rows->addSpacing(4);
        m_resend = new TextAction(QString(), [this] { requestCode(); }, m_codeStep);
        m_resend->setObjectName(u"resend"_s);
        rows->addWidget(m_resend, 0, Qt::AlignHCenter);
    }
    stepRows->addWidget(m_codeStep);

    // Contact step.
    m_contactStep = new QWidget(steps);
    {
        auto* rows = column(m_contactStep);
        m_contactTitle = wrappedText(QString(), T::title, m_contactStep);
        m_contactTitle->setAccessibleRole(QAccessible::Heading);
        rows->addWidget(m_contactTitle);
        rows->addSpacing(6);
        m_contactLine = wrappedText(QString(), T::callout, m_contactStep);
        m_contactLine->setColorFn(secondaryInk);
        rows->addWidget(m_contactLine);
        rows->addSpacing(20);
        m_name = new DSField(QString(), 1, m_contactStep);
        m_name->setObjectName(u"name"_s);
        m_name->setIcon(u"person_outlined"_s);
        m_name->setOnChanged([this](const QString&) { render(); });
        rows->addWidget(m_name);
        rows->addSpacing(14);
        m_phone = new DSField(QString(), 1, m_contactStep);
        m_phone->setObjectName(u"phone"_s);
        m_phone->setIcon(u"phone_outlined"_s);
        m_phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
        m_phone->setHint(u"+996 700 123 456"_s);
        m_phone->setText(u"+996 "_s);
        m_phone->setOnChanged([this](const QString&) { render(); });
        m_phone->setOnSubmitted([this](const QString&) {
            if (canRegister())
                registerAccount();
        });
        rows->addWidget(m_phone);
        rows->addSpacing(16);
        m_done = new DSButton(QString(), {}, m_contactStep);
        m_done->setObjectName(u"done"_s);
        m_done->setButtonHeight(52);
        rows->addWidget(m_done);
    }
    stepRows->addWidget(m_contactStep);
    m_codeStep->hide();
    m_contactStep->hide();

    col->addSpacing(18);
    m_hint = wrappedText(QString(), T::caption, content);
    m_hint->setColorFn(secondaryInk);
    m_hint->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_hint);
    col->addSpacing(4);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    footer->addStretch(1);
    m_footerLead = new DSText(QString(), T::caption, content);
    m_footerLead->setColorFn(secondaryInk);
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
    col->addLayout(footer);

    m_language = new DSChip(QString(), false, [this] { m_store.setLanguage(!m_store.isRussian()); }, this);
    m_language->setObjectName(u"language"_s);
    m_language->setIcon(u"language"_s);

    render();
}

LoginScreen::~LoginScreen() = default;

// ---- derived values

QString LoginScreen::trimmedEmail() const
{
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
    return emailLooksRight(trimmedEmail()) && !m_busy;
}

bool LoginScreen::canSignIn() const
{
    return m_code->text().size() >= codeLength && !m_busy;
}

bool LoginScreen::canRegister() const
{
    return m_name->text().trimmed().size() >= 2 && digitsOf(m_phone->text()).size() >= 11 && !m_busy;
}

QString LoginScreen::message(const QString& code, bool russian)
{
    const auto pick = [russian](const QString& ru, const QString& en) { return russian ? ru : en; };
    if (code == u"invalid_code" || code == u"too_many_attempts")
        return pick(u"Неверный или устаревший код"_s, u"Wrong or expired code"_s);
    if (code == u"invalid_email")
        return pick(u"Проверьте адрес почты"_s, u"Check the email address"_s);
    if (code == u"too_many_requests")
        return pick(u"Слишком часто. Попробуйте через минуту."_s, u"Too often. Try again in a minute."_s);
    if (code == u"mail_failed" || code == u"mail_off")
        return pick(u"Письмо сейчас не отправляется. Попробуйте позже."_s,
                    u"Email is not going out right now. Try later."_s);
    if (code == u"invalid_phone")
        return pick(u"Нужен полный номер с кодом страны"_s, u"Enter the full number with the country code"_s);
    if (code == u"phone_known")
        return pick(u"Этот номер уже есть в Ulvo. Войдите той почтой или Apple ID, с которыми регистрировались, "
                    u"или укажите другой номер."_s,
                    u"This number is already in Ulvo. Sign in with the email or Apple ID you used, or enter "
                    u"another number."_s);
    if (code == u"account_blocked")
        return pick(u"Аккаунт заблокирован"_s, u"The account is blocked"_s);
    if (code == u"offline")
        return pick(u"Нет связи с сервером. Проверьте интернет."_s, u"Cannot reach the server. Check your connection."_s);
    return pick(u"Не получилось. Попробуйте ещё раз."_s, u"Something went wrong. Try again."_s);
}

// ---- the e-mail code

void LoginScreen::requestCode()
{
    if (!emailLooksRight(trimmedEmail())) {
        m_error = message(u"invalid_email"_s, isRussian);
        render();
        return;
    }
    runRequestCode();
}

QCoro::Task<> LoginScreen::runRequestCode()
{
    QPointer<LoginScreen> self(this);
    const quint64 attempt = ++m_attempt;
    m_busy = true;
    m_error.clear();
    render();
    EmailCodeResult reply{std::nullopt, u"offline"_s};
    try {
        auto task = m_store.requestEmailCode(trimmedEmail());
        reply = co_await std::move(task);
    } catch (...) {
    }
    if (!self || attempt != m_attempt)
        co_return;
    m_busy = false;
    if (!reply.error) {
        setStep(Step::code);
        m_testCode = reply.debugCode;
        m_code->setText(reply.debugCode.value_or(QString()));
    } else {
        m_error = message(*reply.error, isRussian);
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
        if (c.isDigit() && c.unicode() < 128 && digits.size() < codeLength)
            digits.append(c);
    }
    if (digits != text) {
        QLineEdit* edit = m_code->lineEdit();
        const int cursor = qMin(edit->cursorPosition(), int(digits.size()));
        edit->setText(digits);
        edit->setCursorPosition(cursor);
    }
    render();
    // Only a user's edit signs in by itself, and never over a running request.
    if (digits.size() == codeLength && !m_busy)
        signIn();
}

void LoginScreen::signIn()
{
    runSignIn();
}

QCoro::Task<> LoginScreen::runSignIn()
{
    QPointer<LoginScreen> self(this);
    const quint64 attempt = ++m_attempt;
    m_busy = true;
    m_error.clear();
    render();
    EmailSignInResult reply{u"offline"_s, std::nullopt};
    try {
        auto task = m_store.signInWithEmail(trimmedEmail(), m_code->text());
        reply = co_await std::move(task);
    } catch (...) {
    }
    if (!self || attempt != m_attempt)
        co_return;
    m_busy = false;
    if (reply.ticket) {
        m_linkTicket = reply.ticket;
        setStep(Step::contact);
    } else if (reply.error) {
        m_error = message(*reply.error, isRussian);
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
    QPointer<LoginScreen> self(this);
    const quint64 attempt = ++m_attempt;
    m_busy = true;
    m_error.clear();
    render();
    std::optional<QString> code = u"offline"_s;
    try {
        auto task = m_store.registerAccount(m_linkTicket.value_or(QString()), m_name->text(),
                                            u"+"_s + digitsOf(m_phone->text()));
        code = co_await std::move(task);
    } catch (...) {
    }
    if (!self || attempt != m_attempt)
        co_return;
    m_busy = false;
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
    ++m_attempt;
    m_busy = false;
    m_code->setText(QString());
    m_error.clear();
    setStep(Step::email);
    render();
}

// ---- the browser sign-in

void LoginScreen::signInInBrowser()
{
    // A second tap while a start is awaited would orphan the first attempt.
    if (m_browserStarting)
        return;
    runBrowserStart();
}

QCoro::Task<> LoginScreen::runBrowserStart()
{
    QPointer<LoginScreen> self(this);
    m_browserStarting = true;
    std::optional<BrowserSignIn> attempt;
    try {
        auto task = m_store.startBrowserSignIn();
        attempt = co_await std::move(task);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_browserStarting = false;
    if (!attempt) {
        m_error = tr2(u"Нет связи с сервером"_s, u"Cannot reach the server"_s);
        render();
        co_return;
    }
    m_error.clear();
    // The store passes on only an https page (http only beside a loopback API).
    QDesktopServices::openUrl(QUrl(attempt->url, QUrl::StrictMode));
    m_browserTimer.reset();
    m_browserAttempt = *attempt;
    ++m_browserGeneration;
    m_browserTimer = m_clock.createTimer();
    connect(m_browserTimer.get(), &ClockTimer::timeout, this, &LoginScreen::pollBrowser);
    m_browserTimer->start(std::chrono::milliseconds(browserPollMs));
    render();
}

void LoginScreen::pollBrowser()
{
    if (m_browserAttempt)
        runBrowserCheck(m_browserGeneration, *m_browserAttempt);
}

QCoro::Task<> LoginScreen::runBrowserCheck(quint64 generation, BrowserSignIn attempt)
{
    QPointer<LoginScreen> self(this);
    std::optional<bool> answer = false;
    try {
        auto task = m_store.checkBrowserSignIn(attempt.id, attempt.secret);
        answer = co_await std::move(task);
    } catch (...) {
    }
    if (!self)
        co_return;
    // false: not finished yet (or out of reach), ask again at the next tick. A session (true) or
    // a refusal (none) ends this attempt; a refusal says nothing.
    if (answer == false)
        co_return;
    if (generation == m_browserGeneration && m_browserTimer)
        stopBrowser();
}

void LoginScreen::stopBrowser()
{
    m_browserTimer.reset();
    m_browserAttempt.reset();
    ++m_browserGeneration;
    render();
}

QCoro::Task<> LoginScreen::askApple()
{
    QPointer<LoginScreen> self(this);
    const quint64 ask = ++m_appleAsk;
    bool offered = false;
    try {
        auto task = m_store.appleOn();
        offered = co_await std::move(task);
    } catch (...) {
    }
    if (!self || ask != m_appleAsk || offered == m_appleOffered)
        co_return;
    m_appleOffered = offered;
    render();
}

// ---- steps and rendering

void LoginScreen::setStep(Step step)
{
    if (step == m_step)
        return;
    const int from = m_card->height();
    m_step = step;
    m_emailStep->setVisible(step == Step::email);
    m_codeStep->setVisible(step == Step::code);
    m_contactStep->setVisible(step == Step::contact);
    render();
    if (isVisible() && from > 0) {
        QLayout* layout = m_card->layout();
        layout->activate();
        const int to = layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_card->width())
                                                   : layout->totalSizeHint().height();
        m_cardAnimation->stop();
        m_cardAnimation->setDuration(DS::motion(220));
        m_cardAnimation->setEasingCurve(QEasingCurve::OutCubic);
        m_cardAnimation->setStartValue(from);
        m_cardAnimation->setEndValue(to);
        m_card->setFixedHeight(from);
        m_cardAnimation->start();
    }
    focusStep();
}

void LoginScreen::focusStep()
{
    DSField* field = m_step == Step::email ? m_email : m_step == Step::code ? m_code : m_name;
    if (field->lineEdit() && field->isVisible())
        field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::refresh()
{
    render();
    askApple();
}

void LoginScreen::render()
{
    m_subtitle->setPlain(AppStore::isDesktop
                             ? tr2(u"Рабочее место для салонов, студий и специалистов"_s,
                                   u"The desk for salons, studios and specialists"_s)
                             : tr2(u"Салоны, мастера и другие услуги рядом"_s, u"Salons, masters and more services nearby"_s));
    m_hint->setPlain(AppStore::isDesktop
                         ? tr2(u"Войдите почтой и откройте свой кабинет. Сотрудников приглашают по номеру из профиля. "
                               u"Клиенты записываются в приложении на телефоне."_s,
                               u"Sign in with the number you were invited with, or open your own workspace. Clients book "
                               u"in the phone app."_s)
                         : tr2(u"Для бизнеса: свой кабинет открывается в Профиле после входа."_s,
                               u"For businesses: open your workspace in Profile after signing in."_s));
    m_footerLead->setPlain(tr2(u"Продолжая, вы принимаете"_s, u"By continuing you accept the"_s));
    m_terms->setLabel(tr2(u"условия"_s, u"terms"_s));
    m_privacy->setLabel(tr2(u"и политику"_s, u"and privacy policy"_s));
    m_language->setLabel(m_store.isRussian() ? u"RU"_s : u"EN"_s);
    m_language->setAccessibleName(tr2(u"Язык"_s, u"Language"_s));

    // E-mail step.
    m_emailTitle->setPlain(tr2(u"Вход и регистрация"_s, u"Sign in or sign up"_s));
    m_emailLine->setPlain(tr2(u"Пришлём код на почту. Аккаунт создастся сам, если его ещё нет."_s,
                              u"We will email you a code. An account is made if you have none."_s));
    m_email->setLabel(tr2(u"Почта"_s, u"Email"_s));
    m_email->setError(m_step == Step::email ? m_error : QString());
    m_getCode->setLabel(tr2(u"Получить код"_s, u"Get code"_s));
    m_getCode->setOnPressed(canRequest() ? std::function<void()>([this] { requestCode(); }) : std::function<void()>());
    m_getCode->setLoading(m_busy);
    const bool running = browserRunning();
    m_appleGap->setVisible(!running && m_appleOffered);
    m_apple->setVisible(!running && m_appleOffered);
    m_apple->setLabel(tr2(u"Войти с Apple"_s, u"Sign in with Apple"_s));
    m_browserWait->setVisible(running);
    m_browserCaption->setPlain(tr2(u"Завершите вход в браузере, приложение откроется само."_s,
                                   u"Finish signing in in the browser; the app will open by itself."_s));
    m_browserCancel->setLabel(tr2(u"Отмена"_s, u"Cancel"_s));

    // Code step.
    m_codeTitle->setPlain(tr2(u"Введите код"_s, u"Enter the code"_s));
    m_sentTo->setPlain(tr2(u"Отправили на"_s, u"Sent to"_s) + u" "_s + trimmedEmail());
    m_change->setLabel(tr2(u"Изменить"_s, u"Change"_s));
    m_code->setLabel(tr2(u"Код из письма"_s, u"Code from the email"_s));
    m_code->setError(m_step == Step::code ? m_error : QString());
    m_testCodeLine->setVisible(m_testCode.has_value());
    m_testCodeLine->setPlain(tr2(u"Тестовый код"_s, u"Test code"_s) + u": "_s + m_testCode.value_or(QString()));
    m_signIn->setLabel(tr2(u"Войти"_s, u"Sign in"_s));
    m_signIn->setOnPressed(canSignIn() ? std::function<void()>([this] { signIn(); }) : std::function<void()>());
    m_signIn->setLoading(m_busy);
    m_resend->setLabel(tr2(u"Отправить код ещё раз"_s, u"Resend code"_s));
    m_resend->setActive(!m_busy);

    // Contact step.
    m_contactTitle->setPlain(tr2(u"Почти готово"_s, u"Almost done"_s));
    m_contactLine->setPlain(tr2(u"Как вас зовут и куда звонить салону, если что-то изменится."_s,
                                u"Your name and a phone the salon can call if plans change."_s));
    m_name->setLabel(tr2(u"Имя и фамилия"_s, u"Full name"_s));
    m_phone->setLabel(tr2(u"Телефон для связи"_s, u"Phone for the salon"_s));
    m_phone->setError(m_step == Step::contact ? m_error : QString());
    m_done->setLabel(tr2(u"Готово"_s, u"Done"_s));
    m_done->setOnPressed(canRegister() ? std::function<void()>([this] { registerAccount(); }) : std::function<void()>());
    m_done->setLoading(m_busy);

    placeLanguageChip();
}

void LoginScreen::placeLanguageChip()
{
    m_language->adjustSize();
    m_language->move(width() - 16 - m_language->width(), 8);
    m_language->raise();
}

void LoginScreen::openSitePage(const QString& path)
{
    QUrl url(m_store.prefs().text(Keys::siteBase).value_or(defaultSiteBase()).trimmed(), QUrl::StrictMode);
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
    if (m_shown)
        return;
    m_shown = true;
    askApple();
    focusStep();
}

void LoginScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeLanguageChip();
}
