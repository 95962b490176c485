#pragma once

// The desktop program's screen for an account without a business role: what the program is for,
// the work card, salon invitations and signing in with another number.

#include <QtWidgets/QWidget>

class DSBadge;
class DSRow;
class DSText;
class TextAction;
class UlvoApp;
class QPushButton;

class SalonOnlyGate : public QWidget {
    Q_OBJECT
public:
    explicit SalonOnlyGate(UlvoApp& app, QWidget* parent = nullptr);

    QWidget* invitationsRow() const;
    // The count on the invitations row; "" without a badge.
    QString invitationsBadge() const;
    QWidget* signOutButton() const;
    QWidget* workSection() const { return m_work; }

public Q_SLOTS:
    void refresh();

private:
    UlvoApp& m_app;
    DSText* m_title;
    DSText* m_text;
    QWidget* m_work;
    QWidget* m_invitations;
    DSRow* m_invitationsRow;
    DSBadge* m_badge;
    TextAction* m_signOut;
};
