/*
 * Asks for the user's name and stores it as the account's profile. Both the button and the field's
 * submit lead to save(), which checks the text and starts runSave() for the store call. render()
 * copies m_error and the busy state into the widgets, so a change to either shows only after the
 * next render. A successful save just ends the loading state; the screen does not navigate.
 */
#include "screens/login/sign_up_screen.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/login/login_texts.h"
#include "ui/launch.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

SignUpScreen::SignUpScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    const ui::BarPage frame = ui::pageWithBar(this);
    m_bar = frame.bar;
    m_bar->setShowsBack(false);
    m_line = ui::secondaryText(T::callout);
    frame.page->addBlock(m_line);
    frame.page->addBlock(buildName());
    m_done = new DSButton(QString(), [this] { save(); });
    m_done->setObjectName(u"done"_s);
    frame.page->addBlock(m_done);
    // Comes last because it reaches render(), which uses every widget created above.
    refresh();
}

DSField* SignUpScreen::buildName()
{
    m_name = new DSField(QString());
    m_name->setObjectName(u"name"_s);
    m_name->setKeyboardType(Qt::ImhNone);
    m_name->setOnSubmitted([this](const QString&) {
        // Submitting from the field bypasses the button and its loading state, so a running save
        // is checked here.
        if (!m_saving.busy())
            save();
    });
    return m_name;
}

void SignUpScreen::refresh()
{
    // A field holding any text keeps it; an empty one shows the account's name.
    if (m_name->text().isEmpty()) {
        // There may be no account, and then the field stays empty.
        const QString name = m_store.account() ? m_store.account()->name : QString();
        if (!name.isEmpty())
            m_name->setText(name);
    }
    render();
}

void SignUpScreen::render()
{
    m_bar->setTitle(txt::login::whatsYourName());
    m_line->setPlain(txt::login::nameLine());
    m_name->setLabel(txt::login::fullName());
    m_name->setError(m_error);
    m_done->setLabel(txt::login::done());
    m_done->setLoading(m_saving.busy());
}

void SignUpScreen::save()
{
    const QString name = m_name->text().trimmed();
    // Measured after trimming: " A " becomes "A", size 1, and is refused.
    if (name.size() < 2) {
        m_error = txt::login::enterYourName();
        render();
        return;
    }
    m_error.clear();
    runSave(name);
}

QCoro::Task<> SignUpScreen::runSave(QString name)
{
    // The screen may be destroyed during the await, so self is tested before any member is
    // touched.
    const QPointer<SignUpScreen> self(this);
    const quint64 ticket = m_saving.begin();
    render();
    bool complete = false;
    try {
        auto task = m_store.accountOps().completeProfile(name);
        complete = co_await std::move(task);
    } catch (...) {
        ui::reportCaught("SignUpScreen::runSave");
    }
    if (!self || !m_saving.end(ticket))
        co_return;
    render();
    if (!complete)
        showToast(this, txt::login::couldNotSave(), ToastKind::error);
}
