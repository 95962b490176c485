#pragma once

// Fire-and-forget coroutines. `launch` runs one to its end; what it throws goes no further and is
// reported as a warning with the operation's name and the kind of failure (never its data). A
// coroutine that goes on after a failure (to end its ticket, say) reports from its own catch
// block with `reportCaught`.
//
//     m_name->setOnTap([this] { ui::launch("ProfileScreen::editName", editName()); });

#include <qcoro/qcorotask.h>

namespace ui {

void launch(const char* what, QCoro::Task<> task);
// Only inside a catch block: reports the exception being handled.
void reportCaught(const char* what);

} // namespace ui
