/*
 * Builds a fixed table of named factories, one for each control state that can show focus. A
 * caller walks kinds() and runs an entry's make(), which creates a control with sample content and
 * returns it paired with the widget that should receive focus. Simple controls go through alone(),
 * which puts the same widget in both places, while composite ones name an inner part. The table
 * holds no widgets, so each make() call gives a separate control that the caller can change
 * freely.
 */
#pragma once

// The kit's focusable control kinds, each made fresh: what the focus tests and the gallery's focus
// pictures show.

#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/ds_stepper.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "kit/pictures/ds_picture.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <utility>

namespace focuskit {

using namespace Qt::StringLiterals;

// Stands in wherever a control wants a callback without arguments, so activating it during a test
// changes nothing; callbacks that take a value get an empty lambda instead.
inline void noop() {}

// A control kind: the control to show and the widget that takes the focus.
struct Kind {
    const char* name;
    // The pair's order matters: first the control to show, then the widget to focus. The control
    // is created with new and no parent is passed here, so the caller has to parent or delete it.
    std::function<std::pair<QWidget*, QWidget*>()> make;
};

template <typename W>
inline std::pair<QWidget*, QWidget*> alone(W* w)
{
    return {w, w};
}

// The list is built on the first call and shared by later ones. Building it only stores the
// lambdas; a QApplication must exist by the time make() runs, since that is when widgets are
// constructed.
inline const QList<Kind>& kinds()
{
    static const QList<Kind> list = {
        {"primary button", [] { return alone(new DSButton(u"Получить код"_s, DS::st::primary, noop)); }},
        {"secondary button", [] { return alone(new DSButton(u"Отложить"_s, DS::st::secondary, noop)); }},
        {"destructive button", [] { return alone(new DSButton(u"Удалить"_s, DS::st::destructive, noop)); }},
        {"icon button", [] { return alone(new DSIconButton(u"close"_s, noop)); }},
        {"filled icon button",
         [] {
             auto* b = new DSIconButton(u"add"_s, noop);
             b->setFilled(true);
             return alone(b);
         }},
        {"chip", [] { return alone(new DSChip(u"Маникюр"_s, false, noop)); }},
        {"selected chip", [] { return alone(new DSChip(u"Маникюр"_s, true, noop)); }},
        {"text action", [] { return alone(new TextAction(u"Изменить"_s, noop)); }},
        {"row", [] { return alone(new DSRow(u"content_cut"_s, u"Стрижка"_s, u"12:30"_s, nullptr, noop)); }},
        {"tappable card",
         [] {
             auto* card = new DSCard(new DSText(u"Салон Айгуль"_s, T::body));
             card->setOnTap(noop);
             return alone(card);
         }},
        {"select tile", [] { return alone(new DSSelectTile(u"Маникюр"_s, u"spa_outlined"_s, true, noop)); }},
        {"check row", [] { return alone(new DSCheckRow(u"Согласен"_s, true, [](bool) {})); }},
        {"toggle row", [] { return alone(new DSToggleRow(u"Напоминания"_s, true, [](bool) {})); }},
        {"day chip",
         [] {
             // The texts are written by hand, not derived from the date: 3 March 2025 is a Monday,
             // as both labels say, so change all three together.
             return alone(new DSDayChip(QDateTime(QDate(2025, 3, 3), QTime(0, 0)), u"Пн"_s, u"понедельник, 3 марта"_s,
                                        true, noop));
         }},
        {"selected time chip", [] { return alone(new DSTimeChip(u"12:30"_s, true, noop)); }},
        {"segment",
         [] {
             // The count of 2 matches the two labels set next, and part(0) is the first segment,
             // which takes the focus in place of the whole control.
             auto* s = new DSSegmented(2, [](int) {});
             s->setLabels({u"День"_s, u"Неделя"_s});
             return std::pair<QWidget*, QWidget*>(s, s->part(0));
         }},
        {"stepper", [] { return alone(new DSStepperField(u"Мастеров"_s, u"2"_s, u"3"_s, u"1"_s, noop, noop)); }},
        {"stars", [] { return alone(new DSStarPicker(3, [](int) {})); }},
        {"photo", [] { return alone(new DSPhoto(QString(), 96, noop)); }},
        {"field",
         [] {
             auto* f = new DSField(u"Почта"_s);
             return std::pair<QWidget*, QWidget*>(f, f->lineEdit());
         }},
        {"search field",
         [] {
             auto* f = new DSSearchField(u"Имя или телефон"_s, [](const QString&) {});
             return std::pair<QWidget*, QWidget*>(f, f->lineEdit());
         }},
        {"picker",
         [] {
             auto* f = new DSPickerField<int>(u"Город"_s, 1, {{1, u"Бишкек"_s}, {2, u"Ош"_s}}, [](const int&) {});
             return std::pair<QWidget*, QWidget*>(f, f->display());
         }},
    };
    return list;
}

} // namespace focuskit
