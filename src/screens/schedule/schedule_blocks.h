#pragma once

// The blocks at the top of the schedule: the header (branch switcher, day title, Today and the
// plus button), the visit questions and the booking requests with their cards, and the cards of
// other branches' requests. Each block is told what to show and reports what the user asked for;
// the screen does the rest.

#include "core/booking.h"
#include "core/salon.h"
#include "kit/layout/ds_layout.h"
#include "screens/schedule/schedule_logic.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppStore;
class BranchSwitcher;
class DSAvatar;
class DSBadge;
class DSButton;
class DSIconButton;
class DSText;
class TextAction;
class QHBoxLayout;
class QVBoxLayout;

namespace schedule {

// A column of cards kept by key: each render makes the cards of new keys, retires those of keys
// gone, puts the cards in order and binds every one again (focus stays where it is).
class KeyedColumn final : public QWidget {
    Q_OBJECT
public:
    explicit KeyedColumn(int spacing, QWidget* parent = nullptr);

    // True when cards came or went.
    bool sync(const QStringList& keys, const std::function<QWidget*(int index)>& make,
              const std::function<void(QWidget* card, int index)>& bind);
    QWidget* card(const QString& key) const { return m_cards.value(key); }
    int cardCount() const { return int(m_keys.size()); }

private:
    QVBoxLayout* m_column;
    QStringList m_keys;
    QHash<QString, QWidget*> m_cards;
};

class ScheduleHeader final : public QWidget {
    Q_OBJECT
public:
    ScheduleHeader(AppStore& store, std::function<void()> onToday, std::function<void()> onBook,
                   QWidget* parent = nullptr);

    void render(const QString& title, bool today, bool canBook, bool russian);
    BranchSwitcher* switcher() const { return m_switcher; }

private:
    BranchSwitcher* m_switcher;
    DSText* m_title;
    TextAction* m_today;
    DSIconButton* m_plus;
};

// The heading of a block: an orange icon, the title and an orange count badge, read as one heading.
class BlockHeading final : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit BlockHeading(const QString& icon, QWidget* parent = nullptr);
    void render(const QString& title, int count);

    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
    QString accessibleText() const override;
    bool accessibleMergesChildren() const override { return true; }

private:
    DSText* m_title;
    DSBadge* m_count;
};

// One request: the client, the services and the time, the master, the client's record and the
// answers. A tap elsewhere on the card opens the booking.
class RequestCard final : public DSCard {
    Q_OBJECT
public:
    using OnAnswer = std::function<void(const QString& bookingId, BookingStatus status)>;
    using OnOpen = std::function<void(const QString& bookingId)>;

    RequestCard(OnAnswer onAnswer, OnOpen onOpen, QWidget* parent = nullptr);
    void render(const AppStore& store, const Booking& request, bool russian);
    // The client's record line (worked out apart: it reads every visit of the network).
    void setHistory(const HistoryLine& line);
    QString bookingId() const { return m_id; }

private:
    QString m_id;
    DSAvatar* m_avatar;
    DSText* m_name;
    DSText* m_line;
    DSText* m_master;
    DSText* m_history;
    DSButton* m_decline;
    DSButton* m_confirm;
};

// One visit whose question is due: "has the client come?" or "is the work finished?".
class QuestionCard final : public DSCard {
    Q_OBJECT
public:
    enum class Answer { came, late, noShow, paid, stillWorking };
    using OnAnswer = std::function<void(const QString& bookingId, Answer answer)>;

    explicit QuestionCard(OnAnswer onAnswer, QWidget* parent = nullptr);
    void render(const AppStore& store, const Question& question, bool russian);
    QString bookingId() const { return m_id; }

private:
    // What the card shows, to leave it alone when that stays.
    struct Shown {
        QString id;
        QString name;
        QString detail;
        QString price;
        bool arrival = false;
        bool russian = false;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
    QString m_id;
    DSAvatar* m_avatar;
    DSText* m_question;
    DSText* m_detail;
    QWidget* m_arrival;
    DSButton* m_came;
    DSButton* m_late;
    TextAction* m_noShow;
    QWidget* m_finish;
    DSButton* m_paid;
    DSButton* m_working;
};

// Another branch with requests: a tap works in that branch.
class BranchRequestsCard final : public DSCard {
    Q_OBJECT
public:
    explicit BranchRequestsCard(std::function<void(const QString& placeId)> onOpen, QWidget* parent = nullptr);
    void render(const Salon& place, int count, bool russian);

private:
    QString m_placeId;
    DSText* m_text;
    DSText* m_open;
};

} // namespace schedule
