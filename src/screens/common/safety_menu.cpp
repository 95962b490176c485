/*
 * Runs the report and block dialogues and the button that opens them. A tap opens a list built
 * from the settings; the chosen entry goes through choose to run, which marks the button busy,
 * awaits the matching operation and frees the button again. Both operations ask first, send
 * through the store and end with a toast. Any of these waits can outlast the widget, so each
 * coroutine holds a QPointer and tests it before touching the widget again. The store is held by
 * reference and has to outlive them.
 */
#include "screens/common/safety_menu.h"

#include "core/app_store.h"
#include "kit/controls/ds_field.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/ds_menu.h"
#include "kit/overlays/toast.h"
#include "screens/common/platform_errors.h"
#include "screens/common/safety_texts.h"
#include "ui/launch.h"

#include <QtWidgets/QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The outcome of a request, as a toast on the context while it is there.
void tellOutcome(const QPointer<QWidget>& context, const std::optional<CallError>& error, const QString& done)
{
    // The widget may have gone while the request was under way; the request itself is not affected
    // by that.
    if (!context)
        return;
    if (error)
        showToast(context, platformErrorTextFull(*error, isRussian), ToastKind::error);
    else
        showToast(context, done, ToastKind::success);
}

} // namespace

QCoro::Task<> reportContent(QWidget* context, AppStore& store, QString targetType, QString targetId,
                            std::optional<QString> providerId)
{
    const QPointer<QWidget> guard(context);
    try {
        // The field's callback writes the text and this coroutine reads it once the sheet has
        // closed. Shared ownership keeps the string alive for both, whichever ends first.
        auto reason = std::make_shared<QString>();
        SheetBody body = [reason](QWidget* sheet, std::function<void()>) -> QWidget* {
            auto* field = new DSField(QString(), 1, sheet);
            field->setObjectName(u"reportReason"_s);
            field->setHint(txt::safety::reasonHint());
            field->lineEdit()->setAccessibleName(txt::safety::reasonHint());
            field->setAutofocus(true);
            field->setOnChanged([reason](const QString& text) { *reason = text; });
            return field;
        };
        QList<ConfirmChoice<bool>> choices{{txt::safety::send(), true, false}};
        // The result is empty when the sheet closes without a choice, and value_or(false) below
        // treats that as a refusal.
        const std::optional<bool> sure =
            co_await showConfirmSheet<bool>(context, choices, txt::safety::whatIsWrong(), QString(), body);
        // The text is read only after the sheet has answered, so it is the last one typed. A
        // reason of spaces alone ends the operation without a request or a toast.
        const std::optional<QString> sent = reportReason(*reason);
        if (!guard || !sure.value_or(false) || !sent)
            co_return;
        const std::optional<CallError> error =
            co_await store.sendReport(SafetyTarget{targetType, targetId}, providerId, *sent);
        tellOutcome(guard, error, txt::safety::reportSent());
    } catch (...) {
        // A failure of the kit's sheets is no report: nothing was sent.
        ui::reportCaught("reportContent");
    }
}

QCoro::Task<> blockContent(QWidget* context, AppStore& store, QString targetType, QString targetId, QString label,
                           std::optional<QString> providerId)
{
    const QPointer<QWidget> guard(context);
    try {
        // The label serves twice: "Block" is the action, and the title becomes "Block?".
        const bool sure =
            co_await confirmAction(context, label, txt::safety::blockTitle(label), txt::safety::blockMessage());
        // If the context went away while the sheet was open, nothing is sent, even after a yes.
        if (!guard || !sure)
            co_return;
        const std::optional<CallError> error = co_await store.sendBlock(SafetyTarget{targetType, targetId}, providerId);
        tellOutcome(guard, error, txt::safety::blocked());
    } catch (...) {
        ui::reportCaught("blockContent");
    }
}

SafetyMenu::SafetyMenu(AppStore& store, SafetyMenuSettings settings, QWidget* parent)
    : DSIconButton(u"more_vert"_s, {}, parent), m_store(store), m_settings(std::move(settings))
{
    setObjectName(u"safetyMenu"_s);
    setPlain(true);
    setCircleSize(40);
    setOnTap([this] { openMenu(); });
    render();
}

void SafetyMenu::setSettings(SafetyMenuSettings settings)
{
    // A list that is already open keeps its old entries and labels, while a choice made from it
    // acts on the settings held at that moment.
    m_settings = std::move(settings);
    render();
}

void SafetyMenu::render()
{
    setTooltip(txt::safety::more());
    setIconColor(m_settings.iconColor);
}

// The busy test is part of the button's own state, so refreshInteractivity has to follow each
// change of m_running.
bool SafetyMenu::isInteractive() const { return DSIconButton::isInteractive() && !m_running.busy(); }

void SafetyMenu::openMenu()
{
    // A second tap while the list exists is ignored; m_menu empties by itself when the menu is
    // destroyed.
    if (!isInteractive() || m_menu)
        return;
    const QList<SafetyEntry> entries = safetyEntries(m_settings);
    QList<DSPickerEntry> shown;
    for (SafetyEntry e : entries)
        shown.append({safetyEntryLabel(e, m_settings), QString()});
    auto* menu = new DSMenu(shown, txt::safety::more(), this);
    m_menu = menu;
    // The entries are captured by value, so an index still matches the row that was shown, even if
    // the settings have changed since.
    connect(menu, &DSPickerPopup::chosen, this, [this, entries](int index) {
        if (m_menu)
            m_menu->close();
        // An index outside the list chooses nothing.
        if (index >= 0 && index < entries.size())
            choose(entries.at(index));
    });
    menu->popup();
}

void SafetyMenu::choose(SafetyEntry entry)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The busy test is needed here as well, because choose is public and can be called
    // without the menu.
    if (!m_running.busy())
        run(entry);
}

QCoro::Task<> SafetyMenu::run(SafetyEntry entry)
{
    const QPointer<SafetyMenu> self(this);
    // Busy begins before the first wait, so no second choice can slip in between.
    const quint64 ticket = m_running.begin();
    refreshInteractivity();
    // Copies: the settings may change while the sheets are open.
    const SafetyMenuSettings s = m_settings;
    try {
        switch (entry) {
        case SafetyEntry::report:
            co_await reportContent(this, m_store, s.reportTarget.type, s.reportTarget.id, s.providerId);
            break;
        case SafetyEntry::reportService:
            co_await reportService();
            break;
        case SafetyEntry::block:
            // The target can be missing if the settings changed after the list was opened.
            if (s.blockTarget)
                co_await blockContent(this, m_store, s.blockTarget->type, s.blockTarget->id, s.blockLabel,
                                      s.providerId);
            break;
        }
    } catch (...) {
        ui::reportCaught("SafetyMenu::run");
    }
    // Self is tested first, because m_running belongs to the widget and is gone with it.
    if (!self || !m_running.end(ticket))
        co_return;
    refreshInteractivity();
}

QCoro::Task<> SafetyMenu::reportService()
{
    const QPointer<SafetyMenu> self(this);
    // A copy again, since the place id is needed after the sheet has closed.
    const SafetyMenuSettings s = m_settings;
    QList<ConfirmChoice<QString>> choices;
    for (const Service& service : s.services)
        choices.append({service.title, service.id, false});
    const std::optional<QString> chosen =
        co_await showConfirmSheet<QString>(this, choices, txt::safety::whichService());
    // Closing the sheet without picking a service ends the flow before any reason is asked for.
    if (!self || !chosen)
        co_return;
    // From here a service goes the same way as other content: type "service", its own id, and the
    // id of the place it belongs to.
    co_await reportContent(this, m_store, u"service"_s, *chosen, s.providerId);
}
