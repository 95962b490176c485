#pragma once

// The sheet in which a client rates a visit: the place or the visit's master (a choice when both
// are open), five stars, a comment, the anonymous switch and photos of the work. It closes once
// the review is sent; a refusal keeps everything entered and shows why.
//
//     showReviewSheet(this, m_store, *booking);   // not awaited

#include "core/booking.h"
#include "kit/latest.h"
#include "screens/client/client_openers.h"
#include "screens/client/review_rules.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppStore;
class BottomSheet;
class DSButton;
class DSField;
class DSSegmented;
class DSStarPicker;
class DSText;
class DSToggleRow;
class PhotoGalleryEditor;

class ReviewSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPhotos = 6;

    ReviewSheet(AppStore& store, Booking booking, BottomSheet* sheet);

    // State → widgets; the comment field keeps what is typed.
    void render();
    void send();

    ReviewSubject subject() const { return m_subject; }
    const ReviewOptions& options() const { return m_options; }
    int stars() const { return m_stars; }
    QStringList photos() const { return m_photos; }
    bool isBusy() const { return m_sending.busy(); }
    QString error() const { return m_error; }
    BottomSheet* sheet() const { return m_sheet; }

private:
    QWidget* buildChoice();
    QWidget* buildFields();
    QWidget* buildPhotos();
    QCoro::Task<> runSend();

    AppStore& m_store;
    Booking m_booking;
    BottomSheet* m_sheet;
    ReviewOptions m_options;
    ReviewSubject m_subject;
    int m_stars = 5;
    QStringList m_photos;
    bool m_anonymous = false;
    QString m_error;
    ui::Latest m_sending;

    DSText* m_title = nullptr;
    DSSegmented* m_choice = nullptr;
    DSStarPicker* m_starPicker = nullptr;
    DSField* m_comment = nullptr;
    DSToggleRow* m_anonymousRow = nullptr;
    DSText* m_photosLabel = nullptr;
    PhotoGalleryEditor* m_gallery = nullptr;
    DSText* m_errorLine = nullptr;
    DSButton* m_sendButton = nullptr;
};
