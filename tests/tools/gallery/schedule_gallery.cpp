// The screen gallery's sets of the schedule feature.

#include "tools/gallery/gallery.h"

QList<gallery::Set> scheduleGallery()
{
    return {};
}
