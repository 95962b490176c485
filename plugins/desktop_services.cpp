/*
 * Serves links, image picking and text sharing through Qt's desktop classes. Links go through
 * platform_rules first, and one handler test backs both the query and the opening. Picking is a
 * coroutine that suspends while its dialog is open, so the event loop keeps running; shared text
 * replaces the clipboard's.
 */
#include "desktop_services.h"

#include "ui/platform/platform_rules.h"

#include <qcoro/qcorosignal.h>

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

using namespace Qt::StringLiterals;

DesktopUrlLauncher::DesktopUrlLauncher(std::function<bool(const QString&)> hasHandler)
    : m_hasHandler(std::move(hasHandler))
{
    // An empty std::function throws when called, so a default is set here and later calls need no
    // check.
    if (!m_hasHandler) {
        m_hasHandler = [](const QString& scheme) {
            return !platform_rules::schemeHandler(scheme, platform_rules::xdgConfigDirs(), platform_rules::xdgDataDirs())
                        .isEmpty();
        };
    }
}

bool DesktopUrlLauncher::canOpen(const QString& scheme) const
{
    switch (platform_rules::schemeKind(scheme)) {
    case platform_rules::SchemeKind::web:
        return true;
    case platform_rules::SchemeKind::needsHandler:
        // Schemes ignore case: MAILTO is looked up as mailto.
        return m_hasHandler(scheme.toLower());
    case platform_rules::SchemeKind::refused:
        break;
    }
    return false;
}

bool DesktopUrlLauncher::open(const QUrl& url)
{
    if (!platform_rules::mayOpen(url, m_hasHandler))
        return false;
    return QDesktopServices::openUrl(url);
}

QCoro::Task<QList<PickedFile>> DesktopPhotoPicker::pickImages(PhotoRequest request)
{
    // The limit only picks the mode: 0 or 1 allows one file, while 5 still returns all 8 if 8 are
    // chosen.
    const bool multiple = request.limit > 1;
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    // The dialog must outlive its closing, since the selection is read afterwards; deleteLater
    // frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(u"Images (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic)"_s);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    QList<PickedFile> out;
    // The parent window may have deleted the dialog during the wait.
    if (!guard)
        co_return out;
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{};
    dialog->deleteLater();
    for (const QString& path : files)
        out.append({path, {}});
    co_return out;
}

void DesktopShare::share(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
