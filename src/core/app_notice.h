#pragma once

// A short in-app message that the store queues and the shell shows one at a time.

#include <QtCore/QString>

#include <utility>

enum class NoticeKind { info, success, warning };

// Immutable. Every construction makes a new notice, even from equal fields; copies are the same
// notice.
class AppNotice {
public:
    // `icon` is an icon name such as "event_available".
    AppNotice(NoticeKind kind, QString icon, QString title, QString text);

    NoticeKind kind() const { return m_kind; }
    const QString& icon() const { return m_icon; }
    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }
    // Unique per construction within the run.
    quint64 serial() const { return m_serial; }

    friend bool operator==(const AppNotice& a, const AppNotice& b) { return a.m_serial == b.m_serial; }

private:
    quint64 m_serial;
    NoticeKind m_kind;
    QString m_icon;
    QString m_title;
    QString m_text;
};
