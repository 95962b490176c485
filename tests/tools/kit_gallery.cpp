// Renders the design kit's controls in their states, in light and dark, Russian and English, to PNG
// files: kit_gallery <out dir>. Run under QT_QPA_PLATFORM=offscreen.

#include "core/booking.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/ds_segmented.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/controls/ds_stepper.h"
#include "kit/controls/ds_tiles.h"
#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/layout/ds_steps.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/ds_menu.h"
#include "kit/overlays/toast.h"
#include "kit/pictures/data_image.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"

#include "list_sample.h"
#include "support/focus_kinds.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Runs an event loop for the given time, so that timers, animations and delayed layouts go on
// meanwhile. A plain sleep would hold them up. It waits for the time to pass and not for a
// condition; callers that need one poll it in a loop around short calls.
void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One titled part of the controls page. Both pointers are borrowed: the widgets belong to the page
// built by buildControls() and die with it.
struct Section {
    QString name;
    QWidget* heading;
    QWidget* holder;
};
// Filled by section() while the page is built and read by renderSet() to cut the page into single
// pictures. It must be emptied before the next look is drawn, or that pass would reach widgets
// already deleted with the earlier page.
QList<Section> sections;

// Adds a heading and an empty holder to the column and notes both for the cutting later. The
// caller gives the holder its layout, so whatever it adds there stays within the holder's geometry
// and ends up in the section's picture.
QWidget* section(QVBoxLayout* column, const QString& title)
{
    auto* heading = new DSText(title, T::headline);
    column->addWidget(heading);
    auto* holder = new QWidget;
    column->addWidget(holder);
    sections.append({title, heading, holder});
    return holder;
}

QHBoxLayout* hrow(QWidget* holder) { return ui::row(holder, DS::Space::m); }

QVBoxLayout* vcol(QWidget* holder, int spacing = DS::Space::m) { return ui::column(holder, spacing); }

// An action that does nothing. Controls get it where they should look usable, since an empty
// function is how this page asks for the state without an action.
void noop() {}

// A sample photo as a data text: a sky, a sun and a hill.
QString samplePhoto(int w, int h, int hue)
{
    // Sizes and places follow w and h, so that the scene keeps its make-up in wide and tall photos
    // alike. The hue varies the sky and the hill, which tells the samples apart; the sun keeps its
    // colour.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 235));
    // Hues end at 359, so the sum wraps round. With hue 300 the lower sky gets 340, and the hill
    // below gets 420 % 360 = 60.
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 250));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(45, 200, 255));
    // In a 300 by 200 photo the sun's centre is at (216, 60) with a radius of 28. Both radii come
    // from the height, which keeps it round whatever the photo's shape.
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.14, h * 0.14);
    p.setBrush(QColor::fromHsv((hue + 120) % 360, 150, 150));
    // The hill is an ellipse whose centre lies below the picture. At 300 by 200 that is (90, 220)
    // with radii 180 and 110, so its top shows from y = 110 and the rest is cut off by the edge.
    p.drawEllipse(QPointF(w * 0.3, h * 1.1), w * 0.6, h * 0.55);
    // Painting ends here, before the image is read for encoding.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // The same text form a photo has when it is carried inside the data: a type prefix and the
    // bytes in base64, with no file or request needed to show it.
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Builds the page of controls, one block for each section, and returns it without a parent, so the
// caller deletes it. Texts go through tr2 as the widgets are made, which means the language has to
// be set before the call. The section names go into file names too, so changing one renames its
// picture.
QWidget* buildControls()
{
    auto* root = new DSBackdrop;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    column->addWidget(new DSText(tr2(QStringLiteral(u"Дизайн-кит"), QStringLiteral("Design kit")), T::largeTitle));
    {
        auto* col = vcol(section(column, QStringLiteral("T")), 4);
        // The styles are handed over as functions and not as finished values. The same sentence is
        // then drawn in each of them, led by the style's name, so that sizes and weights can be
        // compared line by line.
        const std::pair<const char*, DSText::StyleFn> styles[] = {
            {"title", T::title},     {"headline", T::headline}, {"body", T::body},
            {"callout", T::callout}, {"caption", T::caption},   {"captionBold", T::captionBold},
            {"micro", T::micro}};
        for (const auto& [name, style] : styles)
            col->addWidget(new DSText(QStringLiteral(u"%1 — Запись 12:30 · 1 234 567 сом").arg(QLatin1StringView(name)),
                                      style));
        // This line and the next use the title style with the same digits. The narrow 1 and the
        // wide 8 show whether figures keep one width in the numeric form, against the plain form
        // under it.
        col->addWidget(new DSText(QStringLiteral("numeric 1111 / 8888 / 10:00"), [] { return T::numeric(T::title()); }));
        col->addWidget(new DSText(QStringLiteral("proportional 1111 / 8888 / 10:00"), T::title));
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSButton")), 8);
        // The enabled flag decides which function the button gets: noop, or an empty one. There is
        // no call to setEnabled here, so what the picture shows is the button's own answer to a
        // missing action.
        auto add = [&](const QString& label, bool secondary, bool destructive, bool enabled, bool loading,
                       const QString& icon = {}) {
            auto* b = new DSButton(label, DSButtonStyle{secondary, destructive},
                                   enabled ? std::function<void()>(noop) : std::function<void()>());
            b->setIcon(icon);
            b->setLoading(loading);
            col->addWidget(b);
        };
        auto* pair = new QWidget;
        auto* pr = hrow(pair);
        auto* a = new DSButton(tr2(QStringLiteral(u"Записаться"), QStringLiteral("Book")), noop);
        auto* b = new DSButton(tr2(QStringLiteral(u"Позвонить"), QStringLiteral("Call")), DS::st::secondary, noop);
        b->setIcon(QStringLiteral("schedule"));
        pr->addWidget(a);
        pr->addWidget(b);
        col->addWidget(pair);
        add(tr2(QStringLiteral(u"Удалить запись"), QStringLiteral("Delete booking")), false, true, true, false);
        add(tr2(QStringLiteral(u"Отменить визит"), QStringLiteral("Cancel visit")), true, true, true, false,
            QStringLiteral("event_busy"));
        add(tr2(QStringLiteral(u"Недоступно"), QStringLiteral("Unavailable")), false, false, false, false);
        // The two loading buttons keep their action, so they show the loading look by itself,
        // apart from the disabled one above.
        add(tr2(QStringLiteral(u"Сохраняем"), QStringLiteral("Saving")), false, false, true, true);
        add(tr2(QStringLiteral(u"Загрузка"), QStringLiteral("Loading")), true, false, true, true);
        // One word without a space, so there is no ordinary place to break the line. The label
        // after it is the opposite case, many short words that can wrap. Together they cover both
        // ways in which a label outgrows its button.
        add(QStringLiteral(u"Сверхдлиннющеепредлинноеслововкнопке"), false, false, true, false);
        add(tr2(QStringLiteral(u"Очень длинная подпись кнопки из многих коротких слов, которая не помещается "
                               u"в одну строку и даже в две и продолжается дальше"),
                QStringLiteral("A very long button label made of many short words that does not fit on one line "
                               "or even two and keeps going on")),
            true, false, true, false);
    }
    {
        auto* holder = section(column, QStringLiteral("DSIconButton"));
        auto* row = hrow(holder);
        // As with the buttons above, a missing action gives the disabled look. The calls below mix
        // filled and plain, with and without an action, at the sizes 32, 44 and 56, and the
        // centred alignment keeps unequal circles on one line.
        auto add = [&](const char* icon, bool filled, bool enabled, int size) {
            auto* b = new DSIconButton(QLatin1StringView(icon).toString(),
                                       enabled ? std::function<void()>(noop) : std::function<void()>());
            b->setFilled(filled);
            b->setCircleSize(size);
            b->setTooltip(QStringLiteral("tip"));
            row->addWidget(b, 0, Qt::AlignVCenter);
        };
        add("add", true, true, 44);
        add("close", false, true, 44);
        add("remove", false, false, 44);
        add("search", false, true, 56);
        add("arrow_back", true, false, 32);
        row->addStretch(1);
    }
    {
        auto* holder = section(column, QStringLiteral("DSChip / DSBadge"));
        auto* col = vcol(holder, 8);
        auto* chips = new QWidget;
        auto* cr = hrow(chips);
        cr->setSpacing(8);
        cr->addWidget(new DSChip(tr2(QStringLiteral(u"Все"), QStringLiteral("All")), true, noop));
        cr->addWidget(new DSChip(tr2(QStringLiteral(u"Маникюр"), QStringLiteral("Nails")), false, noop));
        auto* iconChip = new DSChip(tr2(QStringLiteral(u"Рядом"), QStringLiteral("Nearby")), false, noop);
        iconChip->setIcon(QStringLiteral("location_on"));
        cr->addWidget(iconChip);
        auto* selIcon = new DSChip(tr2(QStringLiteral(u"Сегодня"), QStringLiteral("Today")), true, noop);
        selIcon->setIcon(QStringLiteral("event_available"));
        cr->addWidget(selIcon);
        // An empty action, against noop in the chips before it.
        cr->addWidget(new DSChip(tr2(QStringLiteral(u"Выключен"), QStringLiteral("Disabled")), false, {}));
        cr->addStretch(1);
        col->addWidget(chips);
        auto* badges = new QWidget;
        auto* br = hrow(badges);
        br->setSpacing(8);
        auto* b1 = new DSBadge(tr2(QStringLiteral(u"Подтверждена"), QStringLiteral("Booked")), DS::green());
        b1->setIcon(QStringLiteral("check_circle_outlined"));
        br->addWidget(b1);
        br->addWidget(new DSBadge(tr2(QStringLiteral(u"Ожидает"), QStringLiteral("Pending")), DS::orange()));
        br->addWidget(new DSBadge(tr2(QStringLiteral(u"Отменена"), QStringLiteral("Canceled")), DS::red()));
        br->addWidget(new DSBadge(tr2(QStringLiteral(u"Идёт"), QStringLiteral("In progress")), DS::blue()));
        br->addWidget(new DSBadge(QStringLiteral("12"), DS::palette().accentStrong));
        br->addStretch(1);
        col->addWidget(badges);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSField")), 12);
        auto* name = new DSField(tr2(QStringLiteral(u"Имя"), QStringLiteral("Name")));
        name->setHint(tr2(QStringLiteral(u"Как к вам обращаться"), QStringLiteral("How to address you")));
        name->setHelpText(tr2(QStringLiteral(u"Видно мастеру при записи"), QStringLiteral("Shown to the master")));
        col->addWidget(name);
        auto* phone = new DSField(tr2(QStringLiteral(u"Телефон"), QStringLiteral("Phone")));
        phone->setText(QStringLiteral("+996 555"));
        phone->setIcon(QStringLiteral("people"));
        phone->setError(tr2(QStringLiteral(u"Введите номер полностью"), QStringLiteral("Enter the whole number")));
        col->addWidget(phone);
        auto* focused = new DSField(tr2(QStringLiteral(u"Промокод"), QStringLiteral("Promo code")));
        focused->setOptional(true);
        focused->setText(QStringLiteral("SPRING"));
        // renderSet() looks the field up by this name to put the text cursor in it before the
        // picture is taken. If the two names differ, the lookup finds nothing and the field is
        // drawn without the focus.
        focused->setObjectName(QStringLiteral("focusMe"));
        col->addWidget(focused);
        auto* off = new DSField(tr2(QStringLiteral(u"Город"), QStringLiteral("City")));
        off->setText(QStringLiteral(u"Бишкек"));
        // Here the field is switched off as a widget, unlike the buttons and chips above, which
        // lose their action instead.
        off->setEnabled(false);
        col->addWidget(off);
        auto* notes = new DSField(tr2(QStringLiteral(u"Комментарий"), QStringLiteral("Comment")), 3);
        notes->setOptional(true);
        notes->setHint(tr2(QStringLiteral(u"Пожелания к визиту"), QStringLiteral("Wishes for the visit")));
        col->addWidget(notes);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSChipRow / DSSearchField / DSPickerField")), 12);
        // The row takes a flat list of widgets, so the spacing is made of widgets too: an 8 pixel
        // gap follows each chip, the last one included. Seven names give 14 widgets. The names are
        // wider together than the page, which is what a row that scrolls has to cope with.
        QList<QWidget*> chips;
        const char16_t* names[] = {u"Все", u"Маникюр", u"Стрижка", u"Массаж", u"Брови", u"Ресницы", u"Макияж"};
        int i = 0;
        for (const char16_t* n : names) {
            chips << new DSChip(QString::fromUtf16(n), i == 0, noop);
            auto* gap = new QWidget;
            gap->setFixedWidth(8);
            chips << gap;
            ++i;
        }
        col->addWidget(new DSChipRow(chips));
        col->addWidget(new DSSearchField(tr2(QStringLiteral(u"Поиск по имени"), QStringLiteral("Search by name")),
                                         [](const QString&) {}));
        // Three states of the picker: a chosen value with another to change to, no value yet
        // (std::nullopt), and a chosen value without a function to report a change to.
        auto* city = new DSPickerField<int>(tr2(QStringLiteral(u"Город"), QStringLiteral("City")), 1,
                                            {{1, QStringLiteral(u"Бишкек")}, {2, QStringLiteral(u"Ош")}},
                                            [](const int&) {});
        col->addWidget(city);
        col->addWidget(new DSPickerField<int>(tr2(QStringLiteral(u"Филиал"), QStringLiteral("Branch")), std::nullopt,
                                              {{1, QStringLiteral(u"Центр")}}, [](const int&) {}));
        col->addWidget(new DSPickerField<int>(tr2(QStringLiteral(u"Мастер"), QStringLiteral("Master")), 1,
                                              {{1, QStringLiteral(u"Анна")}}));
    }
    {
        auto* holder = section(column, QStringLiteral("DSSelectTile"));
        auto* row = hrow(holder);
        row->addWidget(new DSSelectTile(tr2(QStringLiteral(u"Организация"), QStringLiteral("Organization")),
                                        QStringLiteral("storefront"), true, noop), 1);
        row->addWidget(new DSSelectTile(tr2(QStringLiteral(u"Индивидуальный предприниматель"),
                                            QStringLiteral("Individual entrepreneur")),
                                        QStringLiteral("work_outline"), false, noop), 1);
        row->addWidget(new DSSelectTile(tr2(QStringLiteral(u"Сам по себе"), QStringLiteral("Independent")),
                                        QStringLiteral("people"), false, noop), 1);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSCheckRow / DSToggleRow")), 0);
        col->addWidget(new DSCheckRow(tr2(QStringLiteral(u"Напомнить за день"), QStringLiteral("Remind a day before")),
                                      true, [](bool) {}));
        col->addWidget(new DSCheckRow(tr2(QStringLiteral(u"Не напоминать"), QStringLiteral("Do not remind")), false,
                                      [](bool) {}));
        col->addWidget(new DSCheckRow(tr2(QStringLiteral(u"Выключено"), QStringLiteral("Disabled")), true, {}));
        auto* on = new DSToggleRow(tr2(QStringLiteral(u"Уведомления"), QStringLiteral("Notifications")), true,
                                   [](bool) {});
        on->setSubtitle(tr2(QStringLiteral(u"О новых записях и переносах"), QStringLiteral("About new and moved bookings")));
        col->addWidget(on);
        col->addWidget(new DSToggleRow(tr2(QStringLiteral(u"Тёмная тема"), QStringLiteral("Dark theme")), false,
                                       [](bool) {}));
        auto* off = new DSToggleRow(tr2(QStringLiteral(u"Онлайн-запись"), QStringLiteral("Online booking")), true);
        off->setSubtitle(tr2(QStringLiteral(u"Недоступно"), QStringLiteral("Unavailable")));
        col->addWidget(off);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSStepperField / DSStarPicker")), 12);
        auto* pair = new QWidget;
        auto* pr = hrow(pair);
        pr->addWidget(new DSStepperField(tr2(QStringLiteral(u"Мастеров"), QStringLiteral("Masters")), QStringLiteral("3"),
                                         QStringLiteral("4"), QStringLiteral("2"), noop, noop));
        // The first of the two step functions is empty here, while the pair above has both. That
        // puts a stepper at the end of its range beside one that can go either way.
        pr->addWidget(new DSStepperField(tr2(QStringLiteral(u"Минимум"), QStringLiteral("Minimum")), QStringLiteral("1"),
                                         QStringLiteral("2"), QStringLiteral("0"), {}, noop));
        col->addWidget(pair);
        col->addWidget(new DSStarPicker(4, [](int) {}));
        col->addWidget(new DSStarPicker(0, [](int) {}));
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSDayChip / DSTimeChip")), 12);
        auto* days = new QWidget;
        auto* dr = hrow(days);
        dr->setSpacing(8);
        const char16_t* wd[] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};
        // The dates run from Monday, March 3 to Saturday, March 8, 2025, in step with the names in
        // wd, so the loop's end and the length of that array belong together. The day d = 1 is the
        // selected one, d = 2 has its own colour for the small label, d = 5 is muted, and d = 3
        // and 4 stay without a small label.
        for (int d = 0; d < 6; ++d) {
            auto* chip = new DSDayChip(QDateTime(QDate(2025, 3, 3 + d), QTime(0, 0)), QString::fromUtf16(wd[d]),
                                       QString(), d == 1, noop);
            if (d == 0)
                chip->setSubLabel(QStringLiteral("5"));
            if (d == 2) {
                chip->setSubLabel(QStringLiteral("2"));
                chip->setSubColor(DS::orange());
            }
            chip->setMuted(d == 5);
            if (d == 1)
                chip->setSubLabel(QStringLiteral("8"));
            dr->addWidget(chip);
        }
        dr->addStretch(1);
        col->addWidget(days);
        auto* times = new QWidget;
        auto* tr = hrow(times);
        tr->setSpacing(8);
        // The views are compared by their text, so 10:30 is the chip drawn as selected.
        for (const char* t : {"10:00", "10:30", "11:00", "12:30"})
            tr->addWidget(new DSTimeChip(QLatin1StringView(t).toString(), QLatin1StringView(t) == "10:30"_L1, noop));
        tr->addStretch(1);
        col->addWidget(times);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSGroup / DSRow / DSCard")), 16);
        auto* group = new DSGroup(tr2(QStringLiteral(u"Настройки"), QStringLiteral("Settings")));
        group->addRow(new DSRow(QStringLiteral("calendar_month"), tr2(QStringLiteral(u"Расписание"), QStringLiteral("Schedule")),
                                tr2(QStringLiteral(u"Пн–Пт, 10:00–20:00"), QStringLiteral("Mon–Fri, 10:00–20:00")),
                                nullptr, noop));
        group->addRow(new DSRow(QStringLiteral("people"), tr2(QStringLiteral(u"Команда"), QStringLiteral("Team")), {},
                                new DSBadge(QStringLiteral("3"), DS::blue()), noop));
        // No trailing widget and no action, in contrast to the two rows above: the plainest form
        // of a row.
        group->addRow(new DSRow(QStringLiteral("payments"), tr2(QStringLiteral(u"Без перехода"), QStringLiteral("No action")),
                                tr2(QStringLiteral(u"Нет шеврона"), QStringLiteral("No chevron"))));
        col->addWidget(group);
        auto* card = new DSCard(new DSText(tr2(QStringLiteral(u"Карточка с обычной рамкой"),
                                               QStringLiteral("A card with the hairline border")), T::body));
        col->addWidget(card);
        auto* strong = new DSCard(new DSText(tr2(QStringLiteral(u"Карточка с выделенной рамкой, нажимается"),
                                                 QStringLiteral("A card with a strong border, tappable")), T::body));
        strong->setBorderColor(DS::palette().accent);
        strong->setOnTap(noop);
        col->addWidget(strong);
        col->addWidget(new DSSectionHeader(tr2(QStringLiteral(u"Ближайшие"), QStringLiteral("Upcoming")),
                                           tr2(QStringLiteral(u"Все"), QStringLiteral("All")), noop));
    }
    {
        auto* holder = section(column, QStringLiteral("DSAvatar / DSIconTile"));
        auto* row = hrow(holder);
        // Names that test how initials are made: stray spaces at the ends and in the middle, a
        // single word, and no name at all. The sizes differ as well, to show the letters scale
        // with the circle.
        for (auto [name, size] : std::initializer_list<std::pair<const char16_t*, int>>{
                 {u"  анна  мария петрова ", 56}, {u"Ivan", 44}, {u"Бек Асанов", 40}, {u"", 32}, {u"Zed", 32}})
            row->addWidget(new DSAvatar(QString::fromUtf16(name), size), 0, Qt::AlignVCenter);
        for (int size : {32, 36, 40, 76})
            row->addWidget(new DSIconTile(DS::iconFor(QStringLiteral(u"Маникюр")), size), 0, Qt::AlignVCenter);
        row->addStretch(1);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("Pictures")), 12);
        auto* photos = new QWidget;
        auto* pr = hrow(photos);
        // A wide photo and a tall one are put into square frames, so the fitting of both shapes
        // can be seen. The first one also has an action.
        pr->addWidget(new DSPhoto(samplePhoto(300, 200, 200), 96, noop), 0, Qt::AlignVCenter);
        pr->addWidget(new DSPhoto(samplePhoto(200, 300, 20), 72), 0, Qt::AlignVCenter);
        // From here on come the cases without a usable photo: an empty text and a data text that
        // holds no image. Further on, an avatar is given a path in place of a data text. The
        // pictures show what takes the photo's place.
        pr->addWidget(new DSPhoto({}, 96), 0, Qt::AlignVCenter);
        pr->addWidget(new DSPhoto(QStringLiteral("data:broken"), 72), 0, Qt::AlignVCenter);
        pr->addWidget(new DSAvatar(QStringLiteral(u"Анна"), 56, samplePhoto(120, 120, 300)), 0, Qt::AlignVCenter);
        pr->addWidget(new DSAvatar(QStringLiteral(u"Бек Асанов"), 40, QStringLiteral("/elsewhere/x.png")), 0,
                      Qt::AlignVCenter);
        pr->addStretch(1);
        col->addWidget(photos);
        col->addWidget(new DSCover(QStringLiteral("salon-1"), QStringLiteral(u"Маникюр"), 130));
        col->addWidget(new DSCover(QStringLiteral("salon-2"), QStringLiteral(u"Мужская стрижка"), 130));
        // The covers above have a key and a category alone; this one is also given a photo of its
        // own.
        col->addWidget(new DSCover(QStringLiteral("salon-3"), QStringLiteral("Spa"), 170, samplePhoto(600, 300, 180)));
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSRating / DSStars / status")), 10);
        auto* ratings = new QWidget;
        auto* rr = hrow(ratings);
        rr->setSpacing(20);
        // No reviews at all, then a value with two decimals, a single review and a count of four
        // digits.
        rr->addWidget(new DSRating(0, 0));
        rr->addWidget(new DSRating(4.27, 3));
        rr->addWidget(new DSRating(5, 1));
        rr->addWidget(new DSRating(4.8, 1234));
        rr->addStretch(1);
        col->addWidget(ratings);
        auto* stars = new QWidget;
        auto* sr = hrow(stars);
        sr->setSpacing(20);
        for (int n : {0, 1, 3, 5})
            sr->addWidget(new DSStars(n));
        sr->addStretch(1);
        col->addWidget(stars);
        auto* marks = new QWidget;
        auto* grid = new QGridLayout(marks);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        int i = 0;
        for (BookingStatus status : allBookingStatuses) {
            auto* cell = new QWidget;
            auto* cr = hrow(cell);
            cr->setSpacing(6);
            // The status is captured by value. The colour function is kept by the icon and called
            // after this loop has moved on, so a reference to the loop variable would not do.
            cr->addWidget(new DSIconView(statusIcon(status), 20, [status] { return statusColor(status); }));
            cr->addWidget(new DSBadge(wireName(status), statusColor(status)));
            cr->addStretch(1);
            // Three cells to a row: the fifth status has i = 4 and lands in row 1, column 1, both
            // counted from 0.
            grid->addWidget(cell, i / 3, i % 3);
            ++i;
        }
        col->addWidget(marks);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("StatTile / BrandLogo")), 12);
        auto* tiles = new QWidget;
        auto* tr = hrow(tiles);
        tr->setSpacing(12);
        tr->addWidget(new StatTile(QStringLiteral("128"), tr2(QStringLiteral(u"Визитов за месяц"), QStringLiteral("Visits this month")),
                                   QStringLiteral("event_available")));
        tr->addWidget(new StatTile(QStringLiteral(u"1 234 567 сом"), tr2(QStringLiteral(u"Выручка"), QStringLiteral("Revenue")),
                                   QStringLiteral("payments")));
        auto* narrow = new StatTile(QStringLiteral(u"12 345 678 сом"),
                                    tr2(QStringLiteral(u"Выплаты мастерам за прошлый месяц и этот"),
                                        QStringLiteral("Payouts to masters last month and this one")),
                                    QStringLiteral("people"));
        // The fixed width forces a long amount and a long caption into little room, next to tiles
        // that may stretch.
        narrow->setFixedWidth(120);
        tr->addWidget(narrow);
        col->addWidget(tiles);
        auto* logos = new QWidget;
        auto* lr = hrow(logos);
        lr->setContentsMargins(12, 8, 12, 28);
        lr->setSpacing(32);
        for (int size : {36, 112, 132})
            lr->addWidget(new BrandLogo(size), 0, Qt::AlignTop);
        lr->addStretch(1);
        col->addWidget(logos);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSEmpty / DSInlineError")), 8);
        col->addWidget(new DSEmpty(QStringLiteral("event_busy"), tr2(QStringLiteral(u"Записей пока нет"), QStringLiteral("No bookings yet")),
                                   tr2(QStringLiteral(u"Когда вы запишетесь, визит появится здесь"),
                                       QStringLiteral("When you book, the visit shows here")),
                                   tr2(QStringLiteral(u"Найти место"), QStringLiteral("Find a place")), noop));
        col->addWidget(new DSEmpty(QStringLiteral("cloud_off"), tr2(QStringLiteral(u"Нет связи"), QStringLiteral("Offline")),
                                   tr2(QStringLiteral(u"Кнопка без действия выключена"),
                                       QStringLiteral("A button without an action is disabled")),
                                   tr2(QStringLiteral(u"Повторить"), QStringLiteral("Retry"))));
        col->addWidget(new DSInlineError(tr2(QStringLiteral(u"Не получилось сохранить. Проверьте связь и попробуйте ещё раз."),
                                             QStringLiteral("Could not save. Check the connection and try again."))));
    }
    {
        auto* col = vcol(section(column, QStringLiteral("Skeletons")), 8);
        for (QWidget* row : skeletonRows(2))
            col->addWidget(row);
        col->addWidget(new DSTimeGridSkeleton);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSSegmented / DSTileGrid")), 12);
        auto* kinds = new DSSegmented(3, [](int) {});
        kinds->setLabels({tr2(QStringLiteral(u"Организация"), QStringLiteral("Company")),
                          tr2(QStringLiteral(u"ИП"), QStringLiteral("Sole prop.")),
                          tr2(QStringLiteral(u"Частный"), QStringLiteral("Private"))});
        kinds->setSelected(1);
        col->addWidget(kinds);
        auto* grid = new DSTileGrid;
        QList<DSSelectTile*> tiles;
        const std::pair<const char16_t*, const char*> industries[] = {
            {u"Красота", "spa_outlined"}, {u"Стоматология", "auto_awesome"}, {u"Фитнес и йога", "people"},
            {u"Груминг и ветеринария", "storefront"}, {u"Образование", "schedule"}};
        // A tile is marked as selected while the list is still empty, which holds for the first
        // one alone. With five titles the grid's last row may be left part filled, a case worth
        // seeing.
        for (const auto& [title, icon] : industries)
            tiles << new DSSelectTile(QString::fromUtf16(title), QLatin1StringView(icon).toString(), tiles.isEmpty(),
                                      noop);
        grid->setTiles(tiles);
        col->addWidget(grid);
    }
    {
        auto* col = vcol(section(column, QStringLiteral("DSStepHeader / DSFormStep / DSActionBar")), 12);
        auto* header = new DSStepHeader(3);
        header->set(1, tr2(QStringLiteral(u"Какие услуги"), QStringLiteral("Services")));
        col->addWidget(header);
        auto* step = new DSFormStep;
        // The step's parts are added from the top down; the number given with an added widget or
        // line is its distance setting, so the order of these calls is the order on the card.
        step->title()->setPlain(tr2(QStringLiteral(u"Вход и регистрация"), QStringLiteral("Sign in or sign up")));
        step->addLine(6)->setPlain(tr2(QStringLiteral(u"Пришлём код на почту."), QStringLiteral("We will email you a code.")));
        step->add(new DSField(tr2(QStringLiteral(u"Почта"), QStringLiteral("Email"))), 20);
        step->add(new DSButton(tr2(QStringLiteral(u"Получить код"), QStringLiteral("Get code")), noop), DS::Space::l);
        col->addWidget(new DSCard(step));
        auto* bar = new DSActionBar;
        bar->addLeading()->setLabel(tr2(QStringLiteral(u"Назад"), QStringLiteral("Back")));
        bar->leading()->setOnPressed(noop);
        bar->primary()->setLabel(tr2(QStringLiteral(u"Далее"), QStringLiteral("Next")));
        bar->primary()->setOnPressed(noop);
        col->addWidget(bar);
    }
    return root;
}

// A picture's file: `<what>_<light|dark>_<ru|en>_<width>.png`, the width the picture was drawn at.
QString pictureFile(const QString& dir, const QString& what, const QString& look, int width)
{
    // For example, "out", "controls", "dark_ru" and 600 give out/controls_dark_ru_600.png. The
    // look and the width are part of the name, so the passes of one run do not write over each
    // other's pictures.
    return QStringLiteral("%1/%2_%3_%4.png").arg(dir, what, look).arg(width);
}

void save(QWidget* w, const QString& path)
{
    // Pictures are decoded off the event loop: let those asked for land first.
    w->grab();
    // Waits in steps of 20 ms, at most 250 of them, so about 5 seconds in the worst case, and then
    // takes the picture anyway. The grab before it is there for its side effect: painting is what
    // asks for the pictures.
    for (int i = 0; i < 250 && !Pictures::isIdle(); ++i)
        settle(20);
    // The second grab paints again, now with the decoded pictures. A file that cannot be written
    // is reported and the run goes on with the next.
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Every focusable control kind, unfocused on the left and focused by the keyboard on the right.
void renderFocus(const QString& dir, const QString& theme)
{
    // The width of one column. The finished sheet has two of them, 680 in all, with the same
    // control in both at the same height.
    constexpr int cell = 340;
    QList<std::pair<QImage, QImage>> shots;
    int height = 0;
    // Each kind gives two widgets: the control to lay out and the target that takes the focus,
    // which may be a part inside it. One frame exists at a time, so window activation and focus
    // are not shared between kinds.
    for (const focuskit::Kind& kind : focuskit::kinds()) {
        auto* frame = new DSBackdrop;
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(DS::Space::m, DS::Space::m, DS::Space::m, DS::Space::m);
        const auto [control, target] = kind.make();
        layout->addWidget(control);
        frame->setFixedWidth(cell);
        // Controls with wrapping text have a height that depends on the width, so that height is
        // asked for first. When the layout reports none, the size hint decides.
        frame->resize(cell, layout->totalHeightForWidth(cell) > 0 ? layout->totalHeightForWidth(cell)
                                                                   : frame->sizeHint().height());
        frame->show();
        QApplication::setActiveWindow(frame);
        settle(250);
        // Up to one more second for the window to become active, after the 250 ms above. Without
        // an active window the target would not truly hold the focus, and both columns could look
        // the same.
        for (int i = 0; i < 50 && !frame->isActiveWindow(); ++i)
            settle(20);
        frame->setFocus(); // activation gave the first control the focus, without a ring
        const QImage off = frame->grab().toImage();
        // The reason matters: Tab stands for arrival by keyboard, which is when a ring is due. The
        // picture without the ring is already taken at this point, so the order of the two grabs
        // must stay.
        target->setFocus(Qt::TabFocusReason);
        settle(60);
        shots.append({off, frame->grab().toImage()});
        // Adds up heights in logical pixels, the unit the sheet is made in.
        height += frame->height();
        // Takes the laid-out control along with it; the images in shots are copies and stay valid.
        delete frame;
    }
    QImage sheet(2 * cell, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(DS::palette().background);
    {
        // The block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        int y = 0;
        for (const auto& [off, on] : std::as_const(shots)) {
            p.drawImage(QPoint(0, y), off);
            p.drawImage(QPoint(cell, y), on);
            // Grabbed images count device pixels. At a ratio of 2, a shot 120 pixels high moves y
            // on by 60, which agrees with the frame heights added up above. The qMax guards
            // against dividing by zero.
            y += off.height() / qMax(1, int(off.devicePixelRatio()));
        }
    }
    // The language is written out because renderSet() calls this for Russian alone, giving names
    // such as focus_controls_light_ru_680.png.
    const QString path = pictureFile(dir, QStringLiteral("focus_controls"), theme + QStringLiteral("_ru"), 2 * cell);
    if (!sheet.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// An open menu over a page, its current entry holding the keyboard focus, as it opened from a
// "more" button at the top right: the page and the popup drawn together.
void renderMenuFocus(const QString& dir, const QString& look, int width)
{
    auto* frame = new DSBackdrop;
    frame->resize(width, 520);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(DS::Space::m, DS::Space::m, DS::Space::m, DS::Space::m);
    auto* top = new QHBoxLayout;
    top->addWidget(new DSText(tr2(QStringLiteral(u"Команда"), QStringLiteral("Team")), T::title), 1);
    auto* more = new DSIconButton(QStringLiteral("more_vert"), noop);
    more->setAccessibleName(tr2(QStringLiteral(u"Ещё"), QStringLiteral("More")));
    top->addWidget(more);
    layout->addLayout(top);
    auto* group = new DSGroup;
    group->addRow(new DSRow(QStringLiteral("person_outlined"), QStringLiteral(u"Анна Ким"), tr2(QStringLiteral(u"Мастер"), QStringLiteral("Master")), nullptr, noop));
    group->addRow(new DSRow(QStringLiteral("person_outlined"), QStringLiteral(u"Бек Асанов"), tr2(QStringLiteral(u"Администратор"), QStringLiteral("Administrator")), nullptr, noop));
    layout->addWidget(group);
    layout->addStretch(1);
    frame->show();
    QApplication::setActiveWindow(frame);
    settle(250);
    // Both calls come before the menu is made, so that it opens as it would for someone using the
    // keyboard and marks its current entry with the ring.
    more->setFocus(Qt::TabFocusReason);
    DS::setKeyboardInUse(true);
    // The last entry carries a check mark as the present role. The button is passed along as the
    // menu's anchor and has to outlive it, hence the order of the clean-up at the end.
    auto* menu = new DSMenu({{tr2(QStringLiteral(u"Владелец"), QStringLiteral("Owner")), QString()},
                             {tr2(QStringLiteral(u"Администратор"), QStringLiteral("Administrator")), QString()},
                             {tr2(QStringLiteral(u"Мастер"), QStringLiteral("Master")), QStringLiteral("check")}},
                            tr2(QStringLiteral(u"Роль"), QStringLiteral("Role")), more);
    menu->popup();
    settle(250);
    // The popup is a window of its own and is not part of the frame's grab, so it is painted over
    // the page in a second step.
    QImage picture = frame->grab().toImage();
    {
        // Placed in the frame as on a screen as wide as it (the test screen may be narrower).
        const QRect anchor(more->mapTo(frame, QPoint(0, 0)), more->size());
        // The frame's rectangle is given as the room available. The place is therefore worked out
        // from the picture's own width, 420 or 1280, and not from where popup() put the window.
        const QRect at = popupGeometry(anchor, menu->size(), frame->rect(), true);
        QPainter p(&picture);
        p.drawPixmap(at.topLeft(), menu->grab());
    }
    const QString path = pictureFile(dir, QStringLiteral("menu_focus"), look, width);
    if (!picture.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    // The menu closes while its button and frame still exist. The short wait after the delete lets
    // leftover events run before the next window is shown.
    menu->close();
    delete frame;
    settle(50);
}

// Draws the whole kit in one look. The theme and the language are global and are read while
// widgets are built, so both are set before anything is made. The steps share the window focus and
// the list of sections, so they run one after another, and each deletes its window before the next
// begins.
void renderSet(const QString& dir, bool dark, bool russian)
{
    DS::applyTheme(dark);
    isRussian = russian;
    const QString look = QStringLiteral("%1_%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                        russian ? QStringLiteral("ru") : QStringLiteral("en"));

    // The focus sheet compares controls and not texts, so one language per theme is enough.
    if (russian)
        renderFocus(dir, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    for (int width : {420, 1280})
        renderMenuFocus(dir, look, width);

    QWidget* controls = buildControls();
    // With the width fixed, the later resize can change the height alone. The page is shown before
    // it is measured, as hidden widgets have no final layout to go by.
    controls->setFixedWidth(600);
    controls->adjustSize();
    controls->show();
    // Focus without the Tab reason, as after a click: this shows the field being edited.
    if (auto* f = controls->findChild<DSField*>(QStringLiteral("focusMe")))
        f->lineEdit()->setFocus();
    settle();
    // Wrapped labels need their height for the width; a plain adjustSize() would squeeze them.
    controls->resize(600, qMax(controls->sizeHint().height(), controls->layout()->totalHeightForWidth(600)));
    settle(100);
    save(controls, pictureFile(dir, QStringLiteral("controls"), look, controls->width()));
    // Each section on its own too, at full size.
    for (const Section& s : sections) {
        // Heading and holder are both placed in the page's coordinates, so their edges can be
        // combined. With a heading at y = 100 and a holder whose last line is 299, the area starts
        // at 96 and is 211 high: 4 lines of margin above and 7 below.
        const QRect area(0, s.heading->geometry().top() - 4, controls->width(),
                         s.holder->geometry().bottom() - s.heading->geometry().top() + 12);
        QString name = s.name;
        // Slashes would be read as folders in the path. "DSChip / DSBadge" becomes DSChip_DSBadge.
        name.replace(QLatin1Char(' '), QString()).replace(QLatin1Char('/'), QLatin1Char('_'));
        // No waiting is needed here: save() has just drawn the whole page and given its pictures
        // time to arrive.
        controls->grab(area).save(pictureFile(dir, QStringLiteral("section_") + name, look, area.width()));
    }
    // The entries point into the page deleted next, and the coming look fills the list afresh.
    sections.clear();
    delete controls;

    // A list screen: the list is the page's scroller, with its header blocks above the rows; one
    // row hovered, the keyboard's current row ringed, one selected, rows with controls.
    {
        auto* frame = new DSBackdrop;
        frame->resize(420, 760);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // Lives on the stack while the list keeps its address, so the frame with the list is
        // deleted inside this block, before clients goes out of scope.
        SampleClients clients;
        clients.entries = SampleClients::make(80);
        auto* list = new DSList;
        list->setAccessibleName(tr2(QStringLiteral(u"Клиенты"), QStringLiteral("Clients")));
        list->addHeaderBlock(new DSSectionHeader(tr2(QStringLiteral(u"Клиенты"), QStringLiteral("Clients")),
                                                 tr2(QStringLiteral(u"Добавить"), QStringLiteral("Add")), noop));
        list->addHeaderBlock(new DSSearchField(tr2(QStringLiteral(u"Имя или телефон"), QStringLiteral("Name or phone")),
                                               [](const QString&) {}));
        list->setDelegate(&clients);
        layout->addWidget(list);
        frame->show();
        settle(100);
        QApplication::setActiveWindow(frame);
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentRow(1);
        // A key event is sent, and not a second setCurrentRow(), so the ring in the picture is the
        // result of the list's own key handling, starting from row 1.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &down);
        // Mouse events of a scrolling view arrive at its viewport, so the point is used in
        // viewport coordinates and the event is sent there. No button is held, which makes it a
        // hover. Row 6 lies away from the ringed row, so the two states do not overlap.
        const QPoint over = list->rowRect(6).center();
        QMouseEvent move(QEvent::MouseMove, over, list->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        settle(100);
        save(frame, pictureFile(dir, QStringLiteral("list"), look, frame->width()));
        // Row 40 of 80 leaves rows on both sides, so this picture shows the list in the middle of
        // its range, away from the header blocks.
        list->scrollToRow(40, DSList::ScrollHint::top);
        settle(300);
        save(frame, pictureFile(dir, QStringLiteral("list_scrolled"), look, frame->width()));
        delete frame;
        settle(50);
    }

    // A frame with a page, a toast and a confirmation sheet over it.
    auto* frame = new DSBackdrop;
    frame->resize(420, 760);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new DSPage;
    page->addBlock(new DSSectionHeader(tr2(QStringLiteral(u"Мои записи"), QStringLiteral("My bookings"))));
    auto* group = new DSGroup;
    group->addRow(new DSRow(QStringLiteral("content_cut"), QStringLiteral(u"Стрижка"), QStringLiteral("12:30"), nullptr, noop));
    group->addRow(new DSRow(QStringLiteral("spa_outlined"), QStringLiteral(u"Массаж"), QStringLiteral("15:00"), nullptr, noop));
    page->addBlock(group);
    layout->addWidget(page);
    // Installed before the first toast is asked for, as the toasts and the later ToastHost::of()
    // go by this frame.
    ToastHost::install(frame);
    frame->show();
    // The second toast follows with no wait between them, so the picture after the pause shows how
    // the host deals with two messages at once.
    showToast(frame, tr2(QStringLiteral(u"Запись отменена"), QStringLiteral("Booking cancelled")), ToastKind::info);
    showToast(frame, tr2(QStringLiteral(u"Сохранено. Изменения увидят клиенты при следующем открытии."),
                         QStringLiteral("Saved. Clients see the changes next time they open the page.")));
    settle(700);
    save(frame, pictureFile(dir, QStringLiteral("toast_success"), look, frame->width()));
    showToast(frame, tr2(QStringLiteral(u"Нет связи с сервером"), QStringLiteral("Cannot reach the server")), ToastKind::error);
    settle(700);
    save(frame, pictureFile(dir, QStringLiteral("toast_error"), look, frame->width()));
    // There is no bar if the toast has already gone by itself, so the pointer is checked.
    if (ToastBar* bar = ToastHost::of(frame)->current())
        bar->leave(); // keep the sheets below clear of it
    settle(300);

    // A choice holds its label, the value it would answer with, and a flag that sets the
    // cancelling one apart.
    QList<ConfirmChoice<QString>> choices{{tr2(QStringLiteral(u"Перенести"), QStringLiteral("Move")), QStringLiteral("move"), false},
                                          {tr2(QStringLiteral(u"Отменить запись"), QStringLiteral("Cancel booking")), QStringLiteral("cancel"), true}};
    // Nobody waits for the answer here. The task is kept in a variable, and the sheet is dismissed
    // by code once its picture is taken.
    auto task = showConfirmSheet<QString>(frame, choices, tr2(QStringLiteral(u"Что сделать с записью?"), QStringLiteral("What to do with the booking?")),
                                          tr2(QStringLiteral(u"Стрижка у Анны, 5 марта, 12:30"), QStringLiteral("Haircut with Anna, March 5, 12:30")));
    settle(600);
    save(frame, pictureFile(dir, QStringLiteral("sheet_choices"), look, frame->width()));
    if (auto* sheet = frame->findChild<BottomSheet*>())
        sheet->done(BottomSheet::Dismissed);
    // Gives the first sheet time to leave. The next lookup takes the first BottomSheet it finds in
    // the frame, and that should be the new one.
    settle(400);
    // An empty list of choices and no message: the sheet as a mere notice.
    auto notice = showConfirmSheet<bool>(frame, {}, tr2(QStringLiteral(u"Время занято"), QStringLiteral("The time is taken")), {});
    settle(600);
    save(frame, pictureFile(dir, QStringLiteral("sheet_notice"), look, frame->width()));
    if (auto* sheet = frame->findChild<BottomSheet*>())
        sheet->done(BottomSheet::Dismissed);
    settle(400);

    // The photo viewer over the frame, on the middle of three pages, then zoomed in.
    PhotoPager* pager = showPhotos(frame, {samplePhoto(600, 400, 200), samplePhoto(900, 600, 20), QStringLiteral("none")}, 1);
    settle(500);
    save(frame, pictureFile(dir, QStringLiteral("photos"), look, frame->width()));
    // The viewer was opened at index 1, so this is the page in view. The zoom is 2.5 about a point
    // given in numbers, which keeps the picture the same from run to run.
    pager->page(1)->zoomAt(2.5, QPointF(300, 250));
    settle(100);
    save(frame, pictureFile(dir, QStringLiteral("photos_zoomed"), look, frame->width()));
    // Moves on to the third page, whose text is not a photo, to show a page with nothing to
    // display. It also leaves a page that is still zoomed in.
    pager->next();
    settle(500);
    save(frame, pictureFile(dir, QStringLiteral("photos_empty_page"), look, frame->width()));
    // Closed and given time to finish before the frame under it is deleted.
    pager->close();
    settle(400);
    delete frame;
    settle(50);
}

} // namespace

// Takes the output folder as the first argument, or uses kit_gallery in the current folder. The
// pictures are made in four passes: light and then dark, with Russian before English in both.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Fonts can be loaded once the application object exists, and must be there before the first
    // text is measured, or the layouts would be made for other letters.
    DS::loadFonts();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit_gallery");
    // Creates missing parent folders as well, and an existing folder is fine, so a run can be
    // repeated into the same place.
    QDir().mkpath(dir);
    for (bool dark : {false, true})
        for (bool russian : {true, false})
            renderSet(dir, dark, russian);
    std::printf("written to %s\n", qPrintable(dir));
    return 0;
}
