#pragma once

// The scrolling body of a screen: a centred column at most maxWidth wide, blocks 20 px apart, and
// pull-to-refresh when a refresh callback is given (F5 / Ctrl+R, or scrolling up past the top).

#include <QCoro/QCoroTask>
#include <QtWidgets/QScrollArea>

#include <functional>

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
    void setOnRefresh(Refresh onRefresh);

    // Starts a refresh unless one is running or no callback is set.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }
    // The content column (its geometry is what the page lays out).
    QWidget* column() const { return m_column; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QCoro::Task<> runRefresh();
    void layoutColumn();

    QWidget* m_body;
    QWidget* m_column;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_blocks;
    QWidget* m_spinner;
    int m_maxWidth = 760;
    int m_bottom = 32;
    Refresh m_onRefresh;
    bool m_refreshing = false;
    int m_overscroll = 0;
    qint64 m_lastWheel = 0;
};
