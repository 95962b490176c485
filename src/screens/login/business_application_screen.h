#pragma once

// The business application: a three-step wizard (what you do, services, where) sent as one
// request. Pushed as a page; it pops itself with true after a successful application, and the
// system back action on steps 1 and 2 goes back one step instead of leaving.

#include "core/industry.h"
#include "core/salon.h"
#include "kit/latest.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

class AppStore;
class DSAppBar;
class DSButton;
class DSCard;
class DSField;
class DSIconButton;
class DSInlineError;
class DSPage;
class DSSegmented;
class DSSelectTile;
class DSStepHeader;
class DSStepStack;
class DSText;
class DSTileGrid;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

class BusinessApplicationScreen : public QWidget {
    Q_OBJECT
public:
    explicit BusinessApplicationScreen(AppStore& store, QWidget* parent = nullptr);
    ~BusinessApplicationScreen() override;

    int step() const { return m_step; }
    bool busy() const { return m_sending.busy(); }
    // The industries request has been answered (or has failed).
    bool loaded() const { return m_loaded; }
    QString industryId() const { return m_industryId; }
    QString category() const { return m_category; }
    QString kind() const { return m_kind; }
    int staffCount() const { return m_staffCount; }
    QStringList selectedServiceIds() const { return m_selectedServiceIds; }
    QStringList customServices() const { return m_customServices; }
    QStringList industryIds() const;
    // The ids of the catalogue services the services step lists.
    QStringList serviceIds() const;
    // The industry grid's column count at its current width.
    int industryColumns() const;
    // The application as it would be sent now.
    QJsonObject application() const;

    // Texts, choices, rows and errors as the state holds them; no requests.
    void render();

public Q_SLOTS:
    // Texts in the language in force.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DSPage* stepPage();
    DSPage* buildWhatStep();
    QWidget* buildCategoryRow();
    DSCard* buildStaffCard();
    DSPage* buildServicesStep();
    QWidget* buildCustomInput();
    DSPage* buildWhereStep();
    QWidget* buildActionBar();

    const Industry& industry() const;
    QList<Service> services() const;

    QCoro::Task<> load();
    void next();
    void back();
    void sendIfValid();
    QCoro::Task<> send();
    void addCustom();
    void chooseIndustry(const QString& id);
    void toggleService(const QString& id, bool on);
    void goTo(int step);

    void syncIndustryTiles();
    void syncCategoryChips();
    void syncServiceRows();

    AppStore& m_store;
    bool m_loadStarted = false;
    bool m_loaded = false;

    int m_step = 0;
    QList<Industry> m_industries;
    QList<Service> m_catalog;
    QString m_industryId;
    QString m_category;
    QString m_kind = QStringLiteral("organization");
    QStringList m_selectedServiceIds;
    QStringList m_customServices;
    int m_staffCount = 1;
    ui::Latest m_sending;
    QString m_nameError;
    QString m_servicesError;
    QString m_cityError;

    DSAppBar* m_bar;
    DSStepHeader* m_header;
    DSStepStack* m_stack;
    DSButton* m_backButton;
    DSButton* m_primary;

    // Step 0.
    DSText* m_industryLabel;
    DSTileGrid* m_tiles;
    QHash<QString, DSSelectTile*> m_tileById;
    QStringList m_tileIds;
    QWidget* m_categoryBlock;
    DSText* m_categoryLabel;
    QHBoxLayout* m_categoryRow;
    QStringList m_chipCategories;
    DSField* m_name;
    DSText* m_kindLabel;
    DSSegmented* m_kindChoice;
    DSText* m_staffText;
    DSText* m_staffCaption;
    DSIconButton* m_fewer;
    DSIconButton* m_more;

    // Step 1.
    DSText* m_servicesLine;
    QVBoxLayout* m_serviceRows;
    QStringList m_rowServiceIds;
    QVBoxLayout* m_customRows;
    QStringList m_rowCustom;
    QLineEdit* m_customInput;
    DSButton* m_addCustom;
    DSInlineError* m_servicesErrorLine;

    // Step 2.
    DSField* m_city;
    DSField* m_address;
    DSField* m_about;
    DSText* m_reviewNote;
};
