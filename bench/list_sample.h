/*
 * Supplies a list with generated rows and draws them. make() derives each row from its index
 * alone, so the same count in the same language gives the same rows. The caller puts the result in
 * entries, and the delegate methods then answer by row number from that vector. paintRow() draws
 * texts that textsFor() lays out once and keeps, while the button of an action row is a real
 * widget from createWidget(), tied to its row by bindWidget().
 */
#pragma once

// A client base as list rows, for the kit gallery and the list benchmark: day titles, clients with
// a phone line and 0 to 2 lines of notes (mixed heights), some with a real control, one selected.

#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_chip.h"
#include "kit/ds.h"
#include "kit/list/ds_list.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QStaticText>

#include <vector>

// The delegate's address is captured by the tap handlers, so it must outlive any chip that can
// still be tapped.
class SampleClients : public DSListDelegate {
public:
    struct Entry {
        QString id;
        bool title = false;
        QString name;
        QString line;
        QString note;
        int noteLines = 0;
        bool action = false;
        bool selected = false;
    };

    std::vector<Entry> entries;
    int activations = 0;
    QString lastBooked;

    // n rows; every 12th a day title, every 9th client with a control, every 4th with notes.
    static std::vector<Entry> make(int n)
    {
        static const char16_t* first[] = {u"Анна", u"Бек", u"Мария", u"Айгуль", u"Иван", u"Нурлан", u"Елена", u"Тимур"};
        static const char16_t* last[] = {u"Петрова", u"Асанов", u"Ким", u"Осмонова", u"Смирнов", u"Жумабеков"};
        static const char* en[] = {"Anna", "Bek", "Maria", "Aigul", "Ivan", "Nurlan", "Elena", "Timur"};
        std::vector<Entry> out;
        out.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            Entry e;
            e.id = QStringLiteral("c%1").arg(i);
            if (i % 12 == 0) {
                e.title = true;
                // The day wraps after 28 titles: row 324 gives 1 + 27 = 28, and row 336 gives 1
                // again.
                e.name = tr2(QStringLiteral(u"%1 марта").arg(1 + i / 12 % 28), QStringLiteral("March %1").arg(1 + i / 12 % 28));
                out.push_back(e);
                continue;
            }
            // The language is read here, once per row, so isRussian has to be set before make() is
            // called; a later change leaves these names as they are.
            e.name = isRussian ? QString::fromUtf16(first[i % 8]) + QLatin1Char(' ') + QString::fromUtf16(last[i % 6])
                               : QLatin1StringView(en[i % 8]) + QStringLiteral(" %1.").arg(QChar(u'A' + i % 6));
            e.line = QStringLiteral("+996 555 %1 %2 · %3:%4")
                         .arg(100 + i % 900)
                         .arg(10 + i % 90)
                         .arg(9 + i % 10)
                         .arg(i % 2 ? QStringLiteral("30") : QStringLiteral("00"));
            // No title loses a note or a control to the early continue: multiples of 12 leave 0
            // when divided by 4, and 0, 3 or 6 when divided by 9. Row 13 gets both, with 1 + 3 % 2
            // = 2 note lines.
            if (i % 4 == 1) {
                e.noteLines = 1 + i / 4 % 2;
                e.note = e.noteLines == 1 ? tr2(QStringLiteral(u"Аллергия на лак"), QStringLiteral("Allergic to polish"))
                                          : tr2(QStringLiteral(u"Просит мастера Анну; приходит с дочерью, "
                                                               u"запись на двоих"),
                                                QStringLiteral("Asks for Anna; comes with her daughter, "
                                                               "a booking for two"));
            }
            e.action = i % 9 == 4;
            e.selected = i == 3;
            out.push_back(e);
        }
        return out;
    }

    int count() const override { return int(entries.size()); }
    int rowHeight(int row, int) const override
    {
        const Entry& e = entries[size_t(row)];
        // The height follows noteLines and does not measure the note, so a longer note text needs
        // a matching noteLines. Clients come out at 64, 82 or 100 px.
        return e.title ? 44 : 64 + 18 * e.noteLines;
    }
    void paintRow(QPainter& p, int row, const QRect& r, const DSListRowState&) const override
    {
        const Entry& e = entries[size_t(row)];
        // The reference points into the hash and may dangle after another textsFor() call, so take
        // it once per row.
        const Texts& t = textsFor(row, r.width());
        if (e.title) {
            // Each font set here must match the one textsFor() prepared the text with, or
            // QStaticText is laid out again while painting.
            p.setFont(T::micro().withSize(12).font);
            p.setPen(T::micro().color);
            // QRect::bottom() is the last pixel inside the row, hence the + 1: the text box ends 8
            // px above the row's lower edge.
            p.drawStaticText(r.left() + 4, r.bottom() - 8 - int(t.name.size().height()) + 1, t.name);
            return;
        }
        // Avatar: initials on the name's tone.
        const QRectF avatar(r.left() + 16, r.top() + 12, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::toneFor(e.name));
        p.drawEllipse(avatar);
        p.setFont(T::captionBold().font);
        p.setPen(Qt::white);
        p.drawStaticText(avatar.center() - QPointF(t.initials.size().width(), t.initials.size().height()) / 2,
                         t.initials);
        const int left = r.left() + 68;
        p.setFont(T::callout().font);
        p.setPen(T::callout().color);
        p.drawStaticText(left, r.top() + 12, t.name);
        p.setFont(T::caption().font);
        p.setPen(T::caption().color);
        p.drawStaticText(left, r.top() + 33, t.line);
        if (e.noteLines > 0) {
            // Only the pen changes; the note keeps the caption font set for the line above it.
            p.setPen(DS::palette().inkTertiary);
            p.drawStaticText(left, r.top() + 52, t.note);
        }
    }
    QString accessibleText(int row) const override
    {
        const Entry& e = entries[size_t(row)];
        return e.line.isEmpty() ? e.name : e.name + QStringLiteral(", ") + e.line;
    }
    QAccessible::Role accessibleRole(int row) const override
    {
        return entries[size_t(row)].title ? QAccessible::Heading : DSListDelegate::accessibleRole(row);
    }
    DSListFrame frame(int row) const override { return entries[size_t(row)].title ? DSListFrame::plain : DSListFrame::card; }
    int dividerIndent(int) const override { return 68; }
    bool isFocusable(int row) const override { return !entries[size_t(row)].title; }
    bool isActivatable(int row) const override { return !entries[size_t(row)].title; }
    void activate(int) override { ++activations; }
    bool isSelected(int row) const override { return entries[size_t(row)].selected; }
    QString rowId(int row) const override { return entries[size_t(row)].id; }

    int widgetKind(int row) const override { return entries[size_t(row)].action ? 0 : -1; }
    QWidget* createWidget(int, QWidget* parent) override
    {
        // The tap handler starts empty because the row is not known yet; bindWidget() supplies it.
        return new DSChip(tr2(QStringLiteral(u"Записать"), QStringLiteral("Book")), false, [] {}, parent);
    }
    void bindWidget(int row, QWidget* widget) override
    {
        // The id is copied into the handler, so a tap reports the row bound here even if entries
        // changes afterwards. The cast relies on createWidget() making nothing but DSChip.
        static_cast<DSChip*>(widget)->setOnTap([this, id = entries[size_t(row)].id] {
            lastBooked = id;
            ++activations;
        });
    }
    QRect widgetRect(int, const QRect& r) const override
    {
        // In a row 420 px wide starting at 0, right() is 419 and the chip starts at 307, clear of
        // the name, which ends by 68 + 232 = 300.
        return QRect(r.right() - 112, r.top() + 14, 100, 36);
    }

private:
    // Laid-out texts of the rows painted lately, so a scroll step lays out only the rows it brings in.
    struct Texts {
        QStaticText name;
        QStaticText line;
        QStaticText note;
        QStaticText initials;
    };

    // A width of -1 leaves the text unwrapped; the note passes a real width and wraps.
    static QStaticText plain(const QString& text, const QFont& font, qreal width = -1)
    {
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setTextWidth(width);
        st.prepare(QTransform(), font);
        return st;
    }

    const Texts& textsFor(int row, int width) const
    {
        // Elision and wrapping depend on the width, so a new width drops every text. The size
        // limit also clears the whole hash, visible rows included. Rows are keyed by number alone,
        // so entries should be filled before painting starts.
        if (width != m_textsWidth || m_texts.size() > 256) {
            m_texts.clear();
            m_textsWidth = width;
        }
        auto it = m_texts.find(row);
        if (it != m_texts.end())
            return *it;
        const Entry& e = entries[size_t(row)];
        Texts t;
        if (e.title) {
            t.name = plain(e.name.toUpper(), T::micro().withSize(12).font);
        } else {
            // 68 is the text's left edge, also used in paintRow() and dividerIndent(); 120 leaves
            // room for the chip.
            const int textWidth = width - 68 - (e.action ? 120 : 16);
            const QFont name = T::callout().font;
            t.name = plain(QFontMetrics(name).elidedText(e.name, Qt::ElideRight, textWidth), name);
            t.line = plain(e.line, T::caption().font);
            if (e.noteLines > 0)
                t.note = plain(e.note, T::caption().font, textWidth);
            t.initials = plain(DSAvatar::initials(e.name), T::captionBold().font);
        }
        return *m_texts.insert(row, t);
    }

    mutable QHash<int, Texts> m_texts;
    // No real width is -1, so the first call always stores its own.
    mutable int m_textsWidth = -1;
};
