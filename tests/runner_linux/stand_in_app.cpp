// A stand-in application library for the runner's tests. It records what it sees into the file named
// by ULVO_STAND_IN_RECORD and closes the window once it has been shown. With ULVO_STAND_IN_WAIT_LINK=1
// it waits for a forwarded link instead; with ULVO_STAND_IN_MINIMIZE=1 it minimises the window and
// closes once a later launch has brought it back, active; with ULVO_STAND_IN_WAIT_PAINT=1 it keeps the
// window a moment after showing it, for its content to be painted; ULVO_STAND_IN_LEAST_SIZE=<w>x<h> gives
// its content that least size, as the app's frame has one.
// Built three ways: normal, without the entry (STAND_IN_NO_ENTRY) and with a failing entry (STAND_IN_FAILS).

#include "ui/platform/platform.h"
#include "ulvo_app_entry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <chrono>
#include <utility>

namespace {

void record(const QByteArray& line)
{
    QFile f(qEnvironmentVariable("ULVO_STAND_IN_RECORD"));
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}

class ShowWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && event->type() == QEvent::Show && w->isWindow() && !m_done) {
            m_done = true;
            record("shown " + w->windowTitle().toUtf8() + ' ' + QByteArray::number(w->width()) + 'x'
                   + QByteArray::number(w->height()));
            QByteArray sizes;
            for (const QSize& size : w->windowIcon().availableSizes())
                sizes += (sizes.isEmpty() ? "" : ",") + QByteArray::number(size.width());
            record("icon " + sizes);
            if (qEnvironmentVariable("ULVO_STAND_IN_MINIMIZE") == QStringLiteral("1")) {
                QTimer::singleShot(0, w, [this, w] {
                    w->showMinimized();
                    m_minimized = true;
                    record("minimized");
                });
            } else if (qEnvironmentVariable("ULVO_STAND_IN_WAIT_PAINT") == QStringLiteral("1")) {
                QTimer::singleShot(500, w, [w] { w->close(); });
            } else if (qEnvironmentVariable("ULVO_STAND_IN_WAIT_LINK") != QStringLiteral("1")) {
                QTimer::singleShot(0, w, [w] { w->close(); });
            }
        }
        if (w && event->type() == QEvent::Close && w->isWindow())
            record("closed " + QByteArray::number(w->width()) + 'x' + QByteArray::number(w->height()));
        if (w && m_minimized && event->type() == QEvent::WindowStateChange && !w->isMinimized()) {
            m_minimized = false;
            record("brought to front");
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }

private:
    bool m_done = false;
    bool m_minimized = false;
};

// Content that paints all of itself, so that its parents get no paint events; it records the steady
// clock (ms) at the end of its first paint.
class OpaqueContent final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        if (std::exchange(m_painted, true))
            return;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        record("painted " + QByteArray::number(std::chrono::duration<double, std::milli>(now).count(), 'f', 3));
    }

private:
    bool m_painted = false;
};

[[maybe_unused]] void fill(QWidget* view)
{
    auto* layout = new QVBoxLayout(view);
    auto* content = new OpaqueContent(view);
    content->setAttribute(Qt::WA_OpaquePaintEvent);
    content->setObjectName(QStringLiteral("stand_in_content"));
    const QStringList least = qEnvironmentVariable("ULVO_STAND_IN_LEAST_SIZE").split(QLatin1Char('x'));
    if (least.size() == 2)
        content->setMinimumSize(least.at(0).toInt(), least.at(1).toInt());
    layout->addWidget(content);
    record("filled");
}

} // namespace

#ifndef STAND_IN_NO_ENTRY
extern "C" __attribute__((visibility("default"))) int ulvo_app_main(const UlvoAppHost* host)
{
#ifdef STAND_IN_FAILS
    (void)host;
    record("entered");
    return 3;
#else
    auto* view = static_cast<QWidget*>(host->view);
    record("entered size=" + QByteArray::number(qulonglong(host->structSize)));
    for (int i = 0; i < host->argc; ++i)
        record("arg " + QByteArray(host->argv[i]).toHex());
    const QStringList qt = QCoreApplication::arguments();
    for (qsizetype i = 1; i < qt.size(); ++i)
        record("qt " + qt.at(i).toUtf8().toHex());
    QWidget* window = view->window();
    record(QByteArray("window ") + (window != view ? "adopted" : "none") + (window->isVisible() ? " visible" : " hidden"));
    for (const char* name : {ULVO_SERVICE_APP_LINKS, ULVO_SERVICE_FILE_SELECTOR, ULVO_SERVICE_SECURE_STORAGE,
                             ULVO_SERVICE_GEOLOCATION, ULVO_SERVICE_SHARE, ULVO_SERVICE_URL_LAUNCHER,
                             ULVO_SERVICE_APPEARANCE}) {
        if (host->lookupService(host->serviceContext, name))
            record(QByteArray("service ") + name);
    }
    window->installEventFilter(new ShowWatcher(window));
    if (auto* links = static_cast<LinkSource*>(host->lookupService(host->serviceContext, ULVO_SERVICE_APP_LINKS))) {
        if (const auto initial = links->initialLink())
            record("initial " + initial->toEncoded());
        QObject::connect(links, &LinkSource::linkReceived, window, [window](const QUrl& link) {
            record("link " + link.toEncoded());
            window->close();
        });
    }
    // The view is filled later, from the event loop, as the real app does after loading its state.
    QTimer::singleShot(50, view, [view] {
        record(QByteArray("before fill ") + (view->window()->isVisible() ? "visible" : "hidden"));
        fill(view);
    });
    return 0;
#endif
}
#endif
