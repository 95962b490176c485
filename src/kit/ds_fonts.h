#pragma once

// The bundled faces in two batches. startLoadingFonts() (kit/ds.h) registers the first frame's
// faces only, and loadFonts() then waits for those; loadLaterFonts(), once the first frame is on
// the screen, registers the others on another thread (finishFontWork() waits for it too). A kit
// style in a face of the later batch waits for it, and registers it when nothing has yet, so no
// text is measured in a stand-in face. loadFonts() without an earlier start registers both.

namespace DS {
void loadLaterFonts();
// Every bundled face is registered.
bool laterFontsLoaded();
} // namespace DS
