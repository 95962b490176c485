#pragma once

// The scrolling body of a screen: a centred column at most maxWidth wide, blocks 20 px apart, and
// pull-to-refresh when a refresh callback is given (F5 / Ctrl+R, or scrolling up past the top).

#include "kit/ds_tokens.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QScrollArea>

#include <functional>

class DSPullRefresh;
class QVBoxLayout;

class DSPage : public QScrollArea {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    explicit DSPage(QWidget* parent = nullptr);

    void addBlock(QWidget* block);
    int blockCount() const { return int(m_blocks.size()); }
    void setMaxWidth(int maxWidth);
    void setBottomPadding(int padding);
    // Lets the page scroll further by this much, so its last controls can come clear of a widget
    // floating over its foot; until the page is resized. Returns whether the page grew.
    bool growFoot(int by);
    void setOnRefresh(Refresh onRefresh);

    // Starts a refresh unless one is running or no callback is set.
    void refresh();
    bool isRefreshing() const;
    // The content column (its geometry is what the page lays out).
    QWidget* column() const { return m_column; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutColumn();

    QWidget* m_body;
    QWidget* m_column;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_blocks;
    DSPullRefresh* m_pull;
    int m_maxWidth = DS::Width::column;
    int m_bottom = DS::Space::xxl;
};
