#pragma once

#include "kit/ds.h"
#include "kit/haptics.h"

#include <QtCore/QList>

// Records every haptic the kit gives.
class RecordingHaptics : public Haptics {
public:
    enum Kind { selection, light, medium, heavy };
    QList<Kind> given;

    void selectionClick() override { given << selection; }
    void lightImpact() override { given << light; }
    void mediumImpact() override { given << medium; }
    void heavyImpact() override { given << heavy; }
};

// Fonts, a fixed light Russian theme, and the recorder installed.
inline void setUpKit(RecordingHaptics* haptics)
{
    DS::loadFonts();
    DS::applyTheme(false);
    isRussian = true;
    DS::setReduceMotion(false);
    Haptics::set(haptics);
}

// Back to the fixed light Russian theme with no haptics recorded, before each test.
inline void resetKit(RecordingHaptics& haptics)
{
    haptics.given.clear();
    DS::applyTheme(false);
    isRussian = true;
}
