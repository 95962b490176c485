#pragma once

// The sign-in screen: an e-mail code in three steps on one card (e-mail, code, contact), and the
// sign-in through the browser on the e-mail step. It never navigates: once the store holds a
// session, the root switch replaces it.

#include "core/ops_account.h"
#include "kit/latest.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class AppStore;

class BrandLogo;
class Clock;
class ClockTimer;
class DSButton;
class DSCard;
class DSChip;
class DSField;
class DSFormStep;
class DSText;
class QLayout;
class QVariantAnimation;
class QVBoxLayout;
class TextAction;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    enum class Step { email, code, contact };

    static constexpr int browserPollMs = 2000;
    // "Send the code again" ignores taps this long after a code was sent: the taps that asked for
    // the first code land on it, where the button was.
    static constexpr int resendQuietMs = 1000;

    // The clock drives the browser sign-in's poll.
    LoginScreen(AppStore& store, Clock& clock, QWidget* parent = nullptr);
    ~LoginScreen() override;

    Step step() const { return m_step; }
    bool busy() const { return m_attempt.busy(); }
    // A browser sign-in is being polled.
    bool browserRunning() const { return bool(m_browserTimer); }
    bool appleOffered() const { return m_appleOffered; }

    // The user's text for a store error code.
    static QString message(const QString& code, bool russian);
    // The address test: something, "@", something, ".", at least two more characters.
    static bool emailLooksRight(const QString& trimmedEmail);

    // Brings texts, enabled states and visibility in line with the state; no requests.
    void render();

public Q_SLOTS:
    // The store has changed: texts in the language in force; no requests.
    void refresh();
    // Asks the server's sign-in options again (whether the browser sign-in is offered); renders
    // when the answer differs. The screen asks at its first show; the shell at every announcement.
    void checkOptions();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildPage();
    QWidget* buildCard();
    DSFormStep* buildEmailStep();
    // The code and contact steps are built when first shown.
    DSFormStep* buildCodeStep();
    DSFormStep* buildContactStep();
    QLayout* buildFooter(QWidget* content);

    QString trimmedEmail() const;
    bool canRequest() const;
    bool canSignIn() const;
    bool canRegister() const;

    void requestCode();
    void resendCode();
    void signIn();
    void registerAccount();
    void changeAddress();
    void signInInBrowser();
    void stopBrowser();
    void pollBrowser();

    QCoro::Task<> runRequestCode();
    QCoro::Task<> runSignIn();
    QCoro::Task<> runRegister();
    QCoro::Task<> runBrowserStart();
    QCoro::Task<> runBrowserCheck(quint64 ticket, BrowserSignIn attempt);
    QCoro::Task<> askApple();
    // Awaits the store call `call()` as attempt `ticket` of `latest`: its answer (`failed` when it
    // threw), or none once the screen is gone or the attempt is stale, and then the caller stops.
    template <typename Result, typename Call>
    QCoro::Task<std::optional<Result>> settle(ui::Latest* latest, quint64 ticket, Call call, Result failed);
    // Starts an attempt of the e-mail steps: the error goes and the busy state shows.
    quint64 beginAttempt();

    void codeEdited(const QString& text);
    void setStep(Step step);
    void focusStep();
    void placeLanguageChip();
    void openSitePage(const QString& path);

    AppStore& m_store;
    Clock& m_clock;

    Step m_step = Step::email;
    std::optional<QString> m_testCode;
    QDateTime m_resendFrom;
    std::optional<QString> m_linkTicket;
    QString m_error;
    // Code requests, sign-ins and registrations share one attempt: a reply to any but the latest
    // is dropped.
    ui::Latest m_attempt;

    bool m_appleOffered = false;
    ui::Latest m_appleAsk;
    ui::Latest m_browserStart;
    // The running browser sign-in's poll; a stop makes the checks still under way stale.
    ui::Latest m_browserPoll;
    quint64 m_browserTicket = 0;
    std::unique_ptr<ClockTimer> m_browserTimer;
    std::optional<BrowserSignIn> m_browserAttempt;
    bool m_shown = false;

    BrandLogo* m_logo;
    DSText* m_subtitle;
    DSCard* m_card;
    QVariantAnimation* m_cardAnimation;
    DSText* m_hint;
    DSText* m_footerLead;
    TextAction* m_terms;
    TextAction* m_privacy;
    DSChip* m_language;

    DSFormStep* m_emailStep;
    DSText* m_emailLine;
    DSField* m_email;
    DSButton* m_getCode;
    QWidget* m_appleGap;
    DSButton* m_apple;
    QWidget* m_browserWait;
    DSText* m_browserCaption;
    TextAction* m_browserCancel;

    QVBoxLayout* m_stepRows;

    DSFormStep* m_codeStep = nullptr;
    DSText* m_sentTo = nullptr;
    TextAction* m_change = nullptr;
    DSField* m_code = nullptr;
    DSText* m_testCodeLine = nullptr;
    DSButton* m_signIn = nullptr;
    TextAction* m_resend = nullptr;

    DSFormStep* m_contactStep = nullptr;
    DSText* m_contactLine = nullptr;
    DSField* m_name = nullptr;
    DSField* m_phone = nullptr;
    DSButton* m_done = nullptr;
};
