# The profile tab, the work section, verification, profiles, reviews, notifications and blocked users.
