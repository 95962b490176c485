// The screen gallery's sets of the profile feature.

#include "tools/gallery/gallery.h"

QList<gallery::Set> profileGallery()
{
    return {};
}
