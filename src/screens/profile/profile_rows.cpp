/*
 * Builds the heading, the empty state and the tappable row groups of the profile screens, and
 * replaces widgets only when their content demands it. RowGroup::setRows compares the new keys and
 * header with the last ones: on a match it calls fill on the widgets it has, otherwise it puts a
 * new DSGroup in place of the old. A tap hands the row's key to the callback given at
 * construction.
 */
#include "screens/profile/profile_rows.h"

#include "kit/controls/ds_chip.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

DSText* groupHeading(QWidget* parent)
{
    auto* heading = new DSText(QString(), [] { return T::micro().withSize(12); }, parent);
    heading->setContentsMargins(DS::Space::xs, 0, 0, 0);
    heading->setUpperCase(true);
    heading->setAccessibleRole(QAccessible::Heading);
    return heading;
}

EmptyState::EmptyState(QString icon, QWidget* parent) : QWidget(parent), m_icon(std::move(icon))
{
    m_layout = ui::column(this);
}

void EmptyState::setTexts(const QString& title, const QString& text)
{
    // The separator keeps different splits apart: "ab" with "c" and "a" with "bc" give different
    // keys.
    const QString key = title + u'\x1f' + text;
    if (key == m_shown)
        return;
    m_shown = key;
    ui::clearLayout(m_layout);
    m_layout->addWidget(new DSEmpty(m_icon, title, text));
}

RowGroup::RowGroup(std::function<void(const QString& key)> open, QWidget* parent)
    : QWidget(parent), m_open(std::move(open))
{
    m_layout = ui::column(this);
    hide();
}

void RowGroup::setRows(const QString& header, const QList<RowContent>& rows)
{
    QStringList keys;
    for (const RowContent& r : rows)
        keys << r.key;
    setVisible(!rows.isEmpty());
    // Order counts here, since m_shown.at(i) is paired with rows.at(i): keys a, b that become b, a
    // cause a rebuild.
    if (m_group && keys == m_keys && header == m_header) {
        for (int i = 0; i < rows.size(); ++i)
            fill(m_shown.at(i), rows.at(i));
        return;
    }
    m_keys = keys;
    m_header = header;
    // These pointers lead into the old group, so they are dropped before it is retired.
    m_shown.clear();
    if (m_group)
        ui::retire(m_group);
    m_group = new DSGroup(header);
    for (const RowContent& r : rows) {
        auto* trailing = new QWidget;
        QHBoxLayout* line = ui::row(trailing, DS::Space::s);
        auto* count = new DSText(QString(), T::caption);
        count->setColorFn([] { return DS::palette().inkSecondary; });
        line->addWidget(count, 0, Qt::AlignVCenter);
        auto* badge = new DSBadge(QString(), DS::palette().accent);
        line->addWidget(badge, 0, Qt::AlignVCenter);
        // Copied for the lambda, which outlives the loop's r.
        const QString key = r.key;
        auto* row = new DSRow(r.icon, r.title, QString(), trailing, [this, key] {
            if (m_open)
                m_open(key);
        });
        row->setObjectName(u"row_"_s + key);
        m_group->addRow(row);
        m_shown.append({row, count, badge});
        fill(m_shown.last(), r);
    }
    m_layout->addWidget(m_group);
}

void RowGroup::fill(const Shown& shown, const RowContent& content)
{
    shown.row->setIcon(content.icon);
    shown.row->setTitle(content.title);
    shown.count->setPlain(content.count);
    shown.count->setVisible(!content.count.isEmpty());
    // The accent is read again on every fill, so a refresh follows a changed palette.
    shown.badge->setColor(DS::palette().accent);
    shown.badge->setText(content.badge);
    shown.badge->setVisible(!content.badge.isEmpty());
}
