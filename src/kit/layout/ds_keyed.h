#pragma once

// Widgets kept by record from one render to the next. A render lists its records in order, each
// by its id with the value its widget shows; a record shown before with an equal value keeps its
// widget (and with it the focus, the scroll position and the pictures inside), a new or changed
// one gets a widget from `make`, and the widgets of records no longer listed are retired. Where
// the widgets sit is the caller's: it places widgets() after an update that changed something.
//
//     if (m_rows.update(items, [this](const Row& r) { return new RowView(r); }))
//         ui::setRows(m_column, m_rows.widgets(), [] { return new DSDivider(); });

#include "kit/layout/ds_compose.h"

#include <QtCore/QList>
#include <QtCore/QMultiHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

template <typename Value>
class DSKeyed {
public:
    struct Item {
        QString id;
        Value value;
    };

    // False, touching nothing, when the records are those of the last update, in the same order.
    bool update(const QList<Item>& items, const std::function<QWidget*(const Value&)>& make)
    {
        if (same(items))
            return false;
        // The last update's rows by id (of equal ids, the earliest found first), so a render of
        // many rows finds each kept one at once.
        QMultiHash<QString, qsizetype> shown;
        shown.reserve(m_items.size());
        for (qsizetype i = m_items.size() - 1; i >= 0; --i)
            shown.insert(m_items.at(i).id, i);
        QList<QPointer<QWidget>> widgets;
        widgets.reserve(items.size());
        for (const Item& item : items) {
            QWidget* kept = nullptr;
            for (auto it = shown.find(item.id); it != shown.end() && it.key() == item.id; ++it) {
                const qsizetype i = it.value();
                if (m_widgets.at(i) && m_items.at(i).value == item.value) {
                    kept = m_widgets.at(i);
                    m_widgets[i] = nullptr;
                    break;
                }
            }
            widgets.append(kept ? kept : make(item.value));
        }
        for (const QPointer<QWidget>& gone : std::as_const(m_widgets)) {
            if (gone)
                ui::retire(gone);
        }
        m_items = items;
        m_widgets = widgets;
        return true;
    }

    QList<QWidget*> widgets() const
    {
        QList<QWidget*> out;
        out.reserve(m_widgets.size());
        for (const QPointer<QWidget>& w : m_widgets) {
            if (w)
                out.append(w);
        }
        return out;
    }

    QWidget* widget(const QString& id) const
    {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).id == id)
                return m_widgets.at(i);
        }
        return nullptr;
    }

private:
    bool same(const QList<Item>& items) const
    {
        if (items.size() != m_items.size())
            return false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!m_widgets.at(i) || items.at(i).id != m_items.at(i).id || !(items.at(i).value == m_items.at(i).value))
                return false;
        }
        return true;
    }

    QList<Item> m_items;
    QList<QPointer<QWidget>> m_widgets;
};
