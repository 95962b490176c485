#pragma once

// What the profile feature's screen tests share: the open sheet and its buttons, the toasts shown,
// a picture file for the picker, and the requests sent as JSON bodies.

#include "kit/controls/ds_button.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/screen_fixture.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

namespace profiletest {

// The sheet open on the frame, or nullptr.
inline BottomSheet* sheet(const ScreenFrame& s)
{
    for (auto* b : s.nav->findChildren<BottomSheet*>())
        if (!b->isFinished())
            return b;
    return nullptr;
}

inline QString sheetTitle(const ScreenFrame& s)
{
    BottomSheet* b = sheet(s);
    return b ? b->findChildren<DSText*>().value(0)->plain() : QString();
}

// Presses the open sheet's button with that label; false when there is none.
inline bool press(const ScreenFrame& s, const QString& label)
{
    BottomSheet* b = sheet(s);
    if (!b)
        return false;
    for (auto* button : b->findChildren<DSButton*>()) {
        if (button->label() == label && button->isInteractive()) {
            button->activate();
            return true;
        }
    }
    return false;
}

// Types into a one-line field of the open sheet as a user does.
inline void typeInSheet(const ScreenFrame& s, const QString& name, const QString& text)
{
    QLineEdit* edit = sheet(s)->findChild<DSField*>(name)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

inline QStringList toasts(const ScreenFrame& s)
{
    QStringList out;
    for (auto* t : s.nav->findChildren<ToastBar*>())
        out << t->message();
    return out;
}

// The bytes of a small PNG picture.
inline QByteArray png(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The JSON bodies of the requests sent to the route, in order.
inline QList<QJsonValue> bodies(const StoreFixture& f, const QByteArray& method, const QByteArray& path)
{
    QList<QJsonValue> out;
    for (const RecordedRequest& r : f.sent(method, path))
        out << r.json;
    return out;
}

} // namespace profiletest
