#pragma once

// What the staff screens' tests share: the staff state signed in on a screen frame, the open
// sheet and its buttons, the last toast, and choosing in a menu.

#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/ds_menu.h"
#include "kit/overlays/toast.h"
#include "screens/staff/staff_state.h"

#include <QtTest/QTest>

namespace stafftest {

// The sheet open on the frame (not closing), else nullptr.
inline BottomSheet* openSheet(const ScreenFrame& s)
{
    for (auto* sheet : s.nav->findChildren<BottomSheet*>()) {
        if (!sheet->isFinished())
            return sheet;
    }
    return nullptr;
}

// A button of the open sheet by its label.
inline DSButton* sheetButton(const ScreenFrame& s, const QString& label)
{
    if (BottomSheet* sheet = openSheet(s)) {
        for (auto* b : sheet->findChildren<DSButton*>()) {
            if (b->label() == label)
                return b;
        }
    }
    return nullptr;
}

// Presses a button of the open confirmation sheet, once it is there.
inline bool pressInSheet(const ScreenFrame& s, const QString& label)
{
    if (!QTest::qWaitFor([&] { return sheetButton(s, label) != nullptr; }, 2000))
        return false;
    sheetButton(s, label)->activate();
    return true;
}

struct Toast {
    QString message;
    ToastKind kind = ToastKind::success;
};

// The newest toast of the frame.
inline std::optional<Toast> lastToast(const ScreenFrame& s)
{
    ToastHost* host = ToastHost::of(s.nav.get());
    ToastBar* bar = host ? (host->pending() ? host->pending() : host->current()) : nullptr;
    if (!bar)
        return std::nullopt;
    return Toast{bar->message(), bar->kind()};
}

inline void choose(DSMenu* menu, int index)
{
    QVERIFY(menu);
    Q_EMIT menu->chosen(index);
}

inline QStringList menuLabels(DSMenu* menu)
{
    QStringList out;
    for (DSPickerOption* o : menu->options())
        out << o->label();
    return out;
}

} // namespace stafftest
