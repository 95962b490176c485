#pragma once

// The labelled drop-down field and the search input, both in the kit's input look.

#include "kit/ds_pressable.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DSInputFrame;
class DSPickerFieldBase;
class DSText;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// What an entry of a drop-down shows: its label and an optional icon.
struct DSPickerEntry {
    QString label;
    QString icon;
    // Drawn in the red status colour (an action that removes or closes something).
    bool destructive = false;
};

// The closed drop-down inside the input frame: the chosen entry (or the hint) and an arrow. It
// opens the list on a click, Space, Enter, F4, Alt+Down and the arrow keys.
class DSPickerDisplay : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit DSPickerDisplay(DSPickerFieldBase* field);

    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QString accessibleText() const override;
    QString accessibleValueText() const override;
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    DSPickerFieldBase* m_field;
};

// One entry of the open list. It takes focus when the mouse is over it, so the highlighted entry is
// the focused one for keyboard, mouse and screen readers alike.
class DSPickerOption : public DSPressable {
    Q_OBJECT
public:
    DSPickerOption(const DSPickerEntry& entry, bool current, QWidget* parent = nullptr);

    bool isCurrent() const { return m_current; }
    QString label() const { return m_entry.label; }
    // How a reader takes it: an entry of a list (the default) or of a menu; a checkable entry is
    // read as checked or not.
    void setReadAs(QAccessible::Role role, bool checkable, bool checked);
    bool isChecked() const { return m_checked; }

    QAccessible::Role accessibleRole() const override { return m_role; }
    QString accessibleText() const override { return m_entry.label; }
    void addAccessibleState(QAccessible::State& state) const override;

    QSize sizeHint() const override;

Q_SIGNALS:
    // Up, Down, Home or End pressed on this entry.
    void moveRequested(int key);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    DSPickerEntry m_entry;
    bool m_current;
    QAccessible::Role m_role = QAccessible::ListItem;
    bool m_checkable;
    bool m_checked;
};

// The open list: a popup under (or, without room, over) the field, as wide as it; Esc closes it.
// A reader finds it under the control that opened it, its current entry checked and focused.
class DSPickerPopup : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSPickerPopup(const QList<DSPickerEntry>& entries, int current, const QString& label, QWidget* parent);

    QList<DSPickerOption*> options() const { return m_options; }
    // The entry that has the focus (-1 for none).
    int focusedIndex() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    QString accessibleText() const override { return m_label; }

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The entry that takes the focus as the list opens (the current one unless set).
    void setStartIndex(int index) { m_start = index; }

private:
    void focusOption(int index);
    int startIndex() const;

    QString m_label;
    QScrollArea* m_scroll;
    QList<DSPickerOption*> m_options;
    int m_current;
    int m_start = -1;
};

// The untyped part of DSPickerField: the label line, the framed display and the popup list.
class DSPickerFieldBase : public QWidget {
    Q_OBJECT
public:
    explicit DSPickerFieldBase(const QString& label, QWidget* parent = nullptr);
    ~DSPickerFieldBase() override;

    void setLabel(const QString& label);
    QString label() const { return m_labelText; }
    // The entry shown (-1 when no entry has the value: the hint shows).
    int currentIndex() const { return m_current; }
    QList<DSPickerEntry> entries() const { return m_entries; }
    // The text in the field: the current entry's label, or the hint (the label) without one.
    QString shownText() const;
    bool showsHint() const { return m_current < 0 || m_current >= m_entries.size(); }
    // Enabled exactly when a callback is set.
    virtual bool isInteractive() const = 0;

    void openPopup();
    void closePopup();
    bool isPopupOpen() const { return m_popup && m_popup->isVisible(); }
    DSPickerPopup* popup() const { return m_popup; }
    DSPickerDisplay* display() const { return m_display; }
    DSInputFrame* input() const { return m_frame; }

protected:
    void setEntries(const QList<DSPickerEntry>& entries, int current);
    void refreshInteractivity();
    // The user picked entry `index`.
    virtual void choose(int index) = 0;

    void mousePressEvent(QMouseEvent* e) override;

private:
    QString m_labelText;
    DSText* m_label;
    DSInputFrame* m_frame;
    DSPickerDisplay* m_display;
    QPointer<DSPickerPopup> m_popup;
    QList<DSPickerEntry> m_entries;
    int m_current = -1;
};

// A labelled drop-down of values of V. It shows the entry whose value equals `value` (or the label
// as its hint) and reports the chosen value; the caller then sets it. Without a callback it is
// disabled.
template <typename V>
class DSPickerField : public DSPickerFieldBase {
public:
    struct Item {
        V value;
        QString label;
        QString icon = {};
    };

    DSPickerField(const QString& label, std::optional<V> value, QList<Item> items,
                  std::function<void(const V&)> onChanged = {}, QWidget* parent = nullptr)
        : DSPickerFieldBase(label, parent), m_value(std::move(value)), m_items(std::move(items)),
          m_onChanged(std::move(onChanged))
    {
        sync();
        refreshInteractivity();
    }

    void setValue(std::optional<V> value)
    {
        m_value = std::move(value);
        sync();
    }
    std::optional<V> value() const { return m_value; }
    void setItems(QList<Item> items)
    {
        m_items = std::move(items);
        sync();
    }
    void setOnChanged(std::function<void(const V&)> onChanged)
    {
        m_onChanged = std::move(onChanged);
        refreshInteractivity();
    }

    bool isInteractive() const override { return bool(m_onChanged); }

protected:
    void choose(int index) override
    {
        if (!m_onChanged || index < 0 || index >= m_items.size())
            return;
        const auto onChanged = m_onChanged; // may replace itself or delete this field
        const V chosen = m_items.at(index).value;
        onChanged(chosen);
    }

private:
    void sync()
    {
        QList<DSPickerEntry> entries;
        int current = -1;
        for (int i = 0; i < m_items.size(); ++i) {
            entries.append({m_items.at(i).label, m_items.at(i).icon});
            if (current < 0 && m_value && m_items.at(i).value == *m_value)
                current = i;
        }
        setEntries(entries, current);
    }

    std::optional<V> m_value;
    QList<Item> m_items;
    std::function<void(const V&)> m_onChanged;
};

// A one-line search input (the kit's input look with a search icon). It keeps its own text; every
// change calls the callback with the whole text.
class DSSearchField : public QWidget {
    Q_OBJECT
public:
    DSSearchField(const QString& hint, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    DSInputFrame* input() const { return m_frame; }

private:
    QLineEdit* m_edit;
    DSInputFrame* m_frame;
    std::function<void(const QString&)> m_onChanged;
};
