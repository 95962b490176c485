#pragma once

// The reviews the server keeps for the user: MyReviewsScreen lists those the user wrote as a
// client (edit the score, text and anonymity, or delete one); WorkReviewsScreen those clients wrote
// about the user's work, with the summary, the "only about me" filter and a pull-down reload, as
// cards on a virtualised list.

#include "core/call_error.h"
#include "core/platform_records.h"
#include "kit/latest.h"
#include "kit/list/ds_list.h"
#include "kit/memo.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <unordered_map>

class AppStore;
class DSAppBar;
class DSInlineError;
class DSText;
class DSToggleRow;
class EmptyState;
class QVBoxLayout;
class WorkReviewCard;

class MyReviewsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MyReviewsScreen(AppStore& store, QWidget* parent = nullptr);
    static void push(QWidget* context, AppStore& store);

    const QList<OwnReview>& reviews() const { return m_reviews; }
    QString errorText() const { return m_error; }
    bool isLoading() const { return m_loading; }

    // keepError: the reload after a failed change keeps that failure's text.
    QCoro::Task<> load(bool keepError = false);
    QCoro::Task<> edit(OwnReview review);
    QCoro::Task<> remove(OwnReview review);

public Q_SLOTS:
    // State and store → widgets; no I/O.
    void refresh();

private:
    QWidget* buildCard(const OwnReview& review);
    // After a change: the store again, then the list (keeping the failure's text, if any).
    QCoro::Task<> afterChange(std::optional<CallError> error, QString doneText, bool info);

    AppStore& m_store;
    QList<OwnReview> m_reviews;
    QString m_error;
    bool m_loading = true;
    ui::Latest m_loads;
    DSAppBar* m_bar;
    DSInlineError* m_errorLine;
    QWidget* m_skeletons;
    EmptyState* m_empty;
    QVBoxLayout* m_cards;
    // What the cards were last built from: the language, and each review with its place's name.
    struct ShownReview {
        QString id;
        int stars = 0;
        QString targetType;
        QString status;
        QString comment;
        bool anonymous = false;
        QString place;
        bool operator==(const ShownReview&) const = default;
    };
    ui::Memo<std::pair<bool, QList<ShownReview>>> m_shown;
};

class WorkReviewsScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit WorkReviewsScreen(AppStore& store, QWidget* parent = nullptr);
    ~WorkReviewsScreen() override;
    static void push(QWidget* context, AppStore& store);

    const std::optional<WorkReviews>& reply() const { return m_reply; }
    QString errorText() const { return m_error; }
    bool onlyMine() const { return m_onlyMine; }
    // The reviews the list shows (the filter applied).
    QList<WorkReview> shownReviews() const;
    DSList* list() const { return m_list; }

    QCoro::Task<> load();

public Q_SLOTS:
    // State → widgets; no I/O.
    void refresh();

private:
    QWidget* buildSummary();

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

    AppStore& m_store;
    std::optional<WorkReviews> m_reply;
    QString m_error;
    ui::Latest m_loads;
    bool m_onlyMine = false;
    // Indices into the reply's reviews of the rows shown.
    QList<int> m_rows;
    DSAppBar* m_bar;
    DSList* m_list;
    DSInlineError* m_errorLine;
    QWidget* m_skeletons;
    QWidget* m_summary;
    DSText* m_average;
    DSText* m_count;
    DSText* m_mine;
    DSToggleRow* m_filter;
    QWidget* m_none;
    DSText* m_noneText;
    // A card measured for rows' heights.
    std::unique_ptr<WorkReviewCard> m_measure;
};
