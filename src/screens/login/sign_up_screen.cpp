#include "screens/login/sign_up_screen.h"

#include "ui/ds.h"
#include "ui/ds_button.h"
#include "ui/ds_field.h"
#include "ui/ds_page.h"
#include "ui/ds_text.h"
#include "ui/navigator.h"
#include "ui/toast.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

SignUpScreen::SignUpScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new DSAppBar(this);
    m_bar->setShowsBack(false);
    column->addWidget(m_bar);

    auto* page = new DSPage(this);
    page->setMaxWidth(760);
    page->setBottomPadding(32);
    column->addWidget(page, 1);

    m_line = new DSText(QString(), T::callout);
    m_line->setColorFn([] { return DS::palette().inkSecondary; });
    m_line->setWordWrap(true);
    page->addBlock(m_line);
    m_name = new DSField(QString());
    m_name->setObjectName(u"name"_s);
    m_name->setKeyboardType(Qt::ImhNone);
    m_name->setOnSubmitted([this](const QString&) {
        if (!m_busy)
            save();
    });
    page->addBlock(m_name);
    m_done = new DSButton(QString());
    m_done->setObjectName(u"done"_s);
    m_done->setButtonHeight(52);
    m_done->setOnPressed([this] { save(); });
    page->addBlock(m_done);

    refresh();
}

void SignUpScreen::refresh()
{
    // A field holding any text keeps it; an empty one shows the account's name.
    if (m_name->text().isEmpty()) {
        const QString name = m_store.account() ? m_store.account()->name : QString();
        if (!name.isEmpty())
            m_name->setText(name);
    }
    render();
}

void SignUpScreen::render()
{
    m_bar->setTitle(tr2(u"Как вас зовут?"_s, u"What's your name?"_s));
    m_line->setPlain(tr2(u"Имя увидит салон, в который вы запишетесь."_s, u"The place you book will see your name."_s));
    m_name->setLabel(tr2(u"Имя и фамилия"_s, u"Full name"_s));
    m_name->setError(m_error);
    m_done->setLabel(tr2(u"Готово"_s, u"Done"_s));
    m_done->setLoading(m_busy);
}

void SignUpScreen::save()
{
    const QString name = m_name->text().trimmed();
    if (name.size() < 2) {
        m_error = tr2(u"Введите имя и фамилию"_s, u"Enter your name"_s);
        render();
        return;
    }
    m_error.clear();
    runSave(name);
}

QCoro::Task<> SignUpScreen::runSave(QString name)
{
    QPointer<SignUpScreen> self(this);
    m_busy = true;
    render();
    bool complete = false;
    try {
        auto task = m_store.completeProfile(name);
        complete = co_await std::move(task);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (!complete)
        showToast(this, tr2(u"Не получилось сохранить. Проверьте связь."_s, u"Couldn't save. Check your connection."_s),
                  ToastKind::error);
}
