// The screen gallery's sets of the place half of the workspace (editor, clients, reports).

#include "tools/gallery/gallery.h"

QList<gallery::Set> placeGallery()
{
    return {};
}
