// The screen gallery's sets of the workspace feature.

#include "tools/gallery/gallery.h"

QList<gallery::Set> workspaceGallery()
{
    return {};
}
