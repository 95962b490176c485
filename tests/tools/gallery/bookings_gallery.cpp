// The screen gallery's sets of the bookings feature.

#include "tools/gallery/gallery.h"

QList<gallery::Set> bookingsGallery()
{
    return {};
}
