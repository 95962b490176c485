#pragma once

// The editor of a place's public page: the logo, the photo gallery (the first photo is the cover),
// name, category and description, the point on the map (set in the location picker), the address
// and work phone, and the social links. The form is filled once from the place it was opened with
// and saved, in one request, to that place only; a typed address is looked up first when the
// point was not set on the map. The page closes itself once saved.

#include "screens/place/salon_edit_logic.h"

#include "core/salon.h"
#include "kit/latest.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class AppStore;
class DSAppBar;
class DSAvatar;
class DSButton;
class DSField;
class DSInlineError;
class DSText;
class PhotoGalleryEditor;
class PlaceMap;
class QVBoxLayout;

class SalonEditScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int logoSize = 72;
    static constexpr int mapHeight = 170;
    static constexpr int maxPhotos = 24;
    static constexpr int logoSide = 512;

    SalonEditScreen(AppStore& store, const QString& placeId, QWidget* parent = nullptr);

    QString placeId() const { return m_placeId; }
    // The form as the fields hold it now.
    place_edit::Form form() const;
    bool isSaving() const { return m_saving.busy(); }
    PlaceMap* map() const { return m_map; }

    // What the buttons do.
    QCoro::Task<> save();
    QCoro::Task<> setOnMap();
    QCoro::Task<> pickLogo();
    void removeLogo();

public Q_SLOTS:
    // Texts in the language in force and the logo and map as the form has them; never refills the form.
    void refresh();

private:
    QWidget* buildLogo();
    QWidget* buildPhotos();
    QWidget* buildAbout();
    QWidget* buildMap();
    QWidget* buildAddress();
    QWidget* buildSocials();
    // A field with its hint in the language in force, and its first text.
    DSField* addField(QVBoxLayout* to, const QString& name, std::function<QString()> hint, const QString& icon,
                      const QString& text, int lines = 1);
    // A section label in capitals, and a secondary caption.
    void addSection(QVBoxLayout* to, std::function<QString()> text);
    void addCaption(QVBoxLayout* to, std::function<QString()> text);
    void renderMap();
    void showError(const QString& error);

    AppStore& m_store;
    QString m_placeId;
    // The place as it was when the editor opened: what the geocode rule compares with.
    Salon m_stored;
    place_edit::Form m_form;
    QString m_error;
    ui::Latest m_saving;
    ui::Latest m_picking;

    DSAppBar* m_bar = nullptr;
    DSAvatar* m_logo = nullptr;
    DSButton* m_upload = nullptr;
    DSButton* m_removeLogo = nullptr;
    PhotoGalleryEditor* m_gallery = nullptr;
    QVBoxLayout* m_mapHolder = nullptr;
    PlaceMap* m_map = nullptr;
    DSButton* m_setOnMap = nullptr;
    QList<std::pair<DSText*, std::function<QString()>>> m_texts;
    QList<std::pair<DSField*, std::function<QString()>>> m_hints;
    DSField* m_name = nullptr;
    DSField* m_category = nullptr;
    DSField* m_about = nullptr;
    DSField* m_city = nullptr;
    DSField* m_district = nullptr;
    DSField* m_address = nullptr;
    DSField* m_phone = nullptr;
    DSField* m_instagram = nullptr;
    DSField* m_telegram = nullptr;
    DSField* m_whatsapp = nullptr;
    DSInlineError* m_errorLine = nullptr;
    DSButton* m_save = nullptr;
};
