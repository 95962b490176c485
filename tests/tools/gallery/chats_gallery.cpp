// The screen gallery's sets of the chats feature.

#include "tools/gallery/gallery.h"

QList<gallery::Set> chatsGallery()
{
    return {};
}
