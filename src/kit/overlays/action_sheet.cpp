/*
 * Shows a list of tappable actions in a bottom sheet and hands back the index of the one taken.
 * showActionSheet() fills a new BottomSheet with one ActionSheetRow per entry, opens it and
 * suspends; a tapped row closes the sheet with its own index through done(), and that number comes
 * back through awaitSheet(). Rows paint themselves from their own copy of the entry.
 */
#include "kit/overlays/action_sheet.h"

#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

namespace {

constexpr qreal iconSize = 24;

} // namespace

ActionSheetRow::ActionSheetRow(const ActionSheetEntry& entry, std::function<void()> onTap, QWidget* parent)
    : DSPressable(parent), m_entry(entry)
{
    setObjectName(entry.name);
    setAccessibleName(entry.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

QSize ActionSheetRow::sizeHint() const { return {240, DS::Height::touch}; }

void ActionSheetRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, DS::Radius::control, DS::Radius::control);
    paintInkLayer(p, shape, DS::palette().ink);
    const QColor tone = m_entry.destructive ? DS::red() : DS::palette().ink;
    const qreal x = DS::Space::m;
    DS::paintIcon(p, QRectF(x, r.center().y() - iconSize / 2, iconSize, iconSize), m_entry.icon,
                  m_entry.destructive ? tone : DS::palette().inkSecondary);
    const qreal textLeft = x + iconSize + DS::Space::l;
    paintTextLine(p, QRectF(textLeft, 0, r.width() - textLeft - DS::Space::m, r.height()), m_entry.label,
                  T::body().font, tone);
    if (showsFocusRing())
        DS::paintFocusRing(p, r.adjusted(1, 1, -1, -1), DS::Radius::control);
}

// The entries are taken by value, so they live in the coroutine's frame and can still be counted
// after the await.
QCoro::Task<std::optional<int>> showActionSheet(QWidget* context, QList<ActionSheetEntry> entries)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window || entries.isEmpty())
        co_return std::nullopt;
    auto* sheet = new BottomSheet(window);
    sheet->setObjectName(QStringLiteral("actionSheet"));
    const QPointer<BottomSheet> guard(sheet);
    for (int i = 0; i < entries.size(); ++i) {
        // With three entries the rows report 0, 1 and 2; the guarded pointer makes a tap do
        // nothing once the sheet is gone.
        sheet->content()->addWidget(new ActionSheetRow(entries.at(i), [guard, i] {
            if (guard)
                guard->done(i);
        }, sheet));
    }
    sheet->open();
    const int chosen = co_await detail::awaitSheet(sheet);
    // Dismissed is -1, so a sheet closed without a choice ends here as nothing.
    if (chosen < 0 || chosen >= entries.size())
        co_return std::nullopt;
    co_return chosen;
}
