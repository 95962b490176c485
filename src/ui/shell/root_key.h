#pragma once

// The shell's pure rules: which root screen fills the window, and which tabs and side sections a
// user reaches by mode, rights and window width.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class AppStore;
class Industry;

enum class RootScreen { signIn, signUp, locked, gate, tabs };

// What the root choice reads from the store.
struct RootState {
    bool hasAccount = false;
    bool needsProfile = false;
    bool workMode = false;
    bool hasRole = false;
    bool isDesktop = true;
    std::optional<QString> workAccess;

    static RootState of(const AppStore& store);
};

struct RootChoice {
    // Equal keys keep the screen and its state; a new key replaces it.
    QString key;
    RootScreen screen = RootScreen::signIn;
};

RootChoice chooseRoot(const RootState& state);

// What the section lists read from the store.
struct SectionRules {
    bool workMode = false;
    bool canClients = false;
    bool canReports = false;
    bool canPayroll = false;
    bool canServices = false;
    bool canTeam = false;
    bool solo = false;
    // The user is one of the place's staff.
    bool isWorker = false;

    static SectionRules of(const AppStore& store);
};

struct SectionInfo {
    QString id;
    QString icon;
    // Listed in the lower group of the side navigation.
    bool secondary = false;

    bool operator==(const SectionInfo&) const = default;
};

// Windows at least this wide use the side navigation.
constexpr int wideLayoutFrom = 900;
inline bool isWideLayout(int width) { return width >= wideLayoutFrom; }

// The pages of the floating tab bar, in order.
QList<SectionInfo> tabSections(const SectionRules& rules);
// The sections of the side navigation, in order.
QList<SectionInfo> sideSections(const SectionRules& rules);
// The list in force at a window width.
QList<SectionInfo> sectionsFor(const SectionRules& rules, int width);

// A remembered tab index clamped to the pages there are.
int clampedTab(int remembered, int count);
// The index of the section with the remembered id, else 0.
int sectionIndex(const QList<SectionInfo>& sections, const QString& rememberedId);

// The label of a section in the language in force; the tab bar says "Записи" where the side
// navigation says "Мои записи".
QString sectionLabel(const QString& id, bool wide, const Industry& industry);
// The count shown on a section: pending requests on the schedule, unread chats on chats.
int sectionBadge(const QString& id, int pendingRequests, int unreadChats);
// The header of the side navigation's lower group.
QString secondaryGroupHeader(bool solo, const Industry& industry);
