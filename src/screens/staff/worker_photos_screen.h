#pragma once

// The photos of one master's work, which clients see on the master's page and while booking: the
// photos as they were when the page opened, edited in place (add up to 24, remove, view), and
// saved in one go. The page closes itself once they are saved.
//
//     auto* page = new WorkerPhotosScreen(store, workerId);

#include "kit/latest.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class DSAppBar;
class DSButton;
class DSText;
class PhotoGalleryEditor;

class WorkerPhotosScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPhotos = 24;

    WorkerPhotosScreen(AppStore& store, QString workerId, QWidget* parent = nullptr);

    QStringList photos() const { return m_photos; }
    QString error() const { return m_error; }
    bool isSaving() const { return m_saving.busy(); }
    DSAppBar* appBar() const { return m_bar; }
    PhotoGalleryEditor* gallery() const { return m_gallery; }
    void save();

public Q_SLOTS:
    // State → widgets; no I/O. The photos are not taken from the store again.
    void refresh();

private:
    QCoro::Task<> runSave();

    AppStore& m_store;
    QString m_workerId;
    QString m_name;
    QStringList m_photos;
    QString m_error;
    ui::Latest m_saving;

    DSAppBar* m_bar = nullptr;
    DSText* m_caption = nullptr;
    PhotoGalleryEditor* m_gallery = nullptr;
    DSText* m_errorLine = nullptr;
    DSButton* m_saveButton = nullptr;
};
