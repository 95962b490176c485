#pragma once

// Renders a page on the store announcements it cares about. A page that is hidden at the time
// (a tab not shown, a page under another) is marked and renders once when it is next shown.

#include "core/changes.h"

#include <functional>

class AppStore;
class QWidget;
class UlvoApp;

namespace ui {

// `render` runs when an announcement carries one of `flags`; a change of language or theme always
// counts. The subscription ends with the page.
void refreshOn(UlvoApp& app, QWidget* page, Changes flags, std::function<void()> render);
// The same from the store's own signal, for a page shown without a frame (a screen under test).
void refreshOn(AppStore& store, QWidget* page, Changes flags, std::function<void()> render);
// From the frame that holds `context`, else from the store.
void refreshOn(const QWidget* context, AppStore& store, QWidget* page, Changes flags, std::function<void()> render);

template <typename Source, typename Page, typename Base>
void refreshOn(Source& source, Page* page, Changes flags, void (Base::*slot)())
{
    refreshOn(source, page, flags, std::function<void()>([page, slot] { (page->*slot)(); }));
}

template <typename Page, typename Base>
void refreshOn(const QWidget* context, AppStore& store, Page* page, Changes flags, void (Base::*slot)())
{
    refreshOn(context, store, page, flags, std::function<void()>([page, slot] { (page->*slot)(); }));
}

// How many renders refreshOn has run in this process (for benchmarks and tests).
quint64 refreshRenders();

} // namespace ui
