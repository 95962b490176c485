#pragma once

#include "kit/controls/ds_choice.h"
#include "kit/ds.h"
#include "kit/haptics.h"
#include "kit/list/ds_list.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <algorithm>

// Records every haptic the kit gives.
class RecordingHaptics : public Haptics {
public:
    enum Kind { selection, light, medium, heavy };
    QList<Kind> given;

    void selectionClick() override { given << selection; }
    void lightImpact() override { given << light; }
    void mediumImpact() override { given << medium; }
    void heavyImpact() override { given << heavy; }
};

// Fonts, a fixed light Russian theme, and the recorder installed.
inline void setUpKit(RecordingHaptics* haptics)
{
    DS::loadFonts();
    DS::applyTheme(false);
    isRussian = true;
    DS::setReduceMotion(false);
    Haptics::set(haptics);
}

// Back to the fixed light Russian theme with no haptics recorded, before each test.
inline void resetKit(RecordingHaptics& haptics)
{
    haptics.given.clear();
    DS::applyTheme(false);
    isRussian = true;
}

// Whether a round of Tab presses reached a control: the control itself, or the kit list whose row
// holds it (a row's controls are reached from their row). A list without rows is no stop.
inline bool reachedByTab(QWidget* target, const QList<QWidget*>& stops)
{
    if (stops.contains(target))
        return true;
    if (auto* list = qobject_cast<DSList*>(target); list && list->count() == 0)
        return true;
    for (QWidget* a = target->parentWidget(); a; a = a->parentWidget()) {
        if (auto* list = qobject_cast<DSList*>(a); list && list->rowOfWidget(target) >= 0)
            return stops.contains(list);
        // A chip row is one stop: any of its chips.
        if (auto* row = qobject_cast<DSChipRow*>(a)) {
            return std::any_of(stops.begin(), stops.end(), [row](QWidget* w) { return row->isAncestorOf(w); });
        }
    }
    return false;
}
