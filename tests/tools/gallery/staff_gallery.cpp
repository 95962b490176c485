// The screen gallery's sets of the staff half of the workspace (team, services, hours, payroll).

#include "tools/gallery/gallery.h"

QList<gallery::Set> staffGallery()
{
    return {};
}
