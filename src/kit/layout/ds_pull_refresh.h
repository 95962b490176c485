#pragma once

// Pull-to-refresh for a kit scroller (DSPage, DSList): F5 or Ctrl+R, or scrolling up past the top,
// runs the owner's refresh callback once at a time, with a spinner at the top of the view while it
// runs.

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

#include <functional>

class QAbstractScrollArea;
class QWidget;

class DSPullRefresh final : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    // How far the wheel has to turn up at the top (in eighths of a degree) to refresh.
    static constexpr int overscrollThreshold = 240;

    // Watches the area's viewport and adds the shortcuts and the spinner to the area.
    explicit DSPullRefresh(QAbstractScrollArea* area);

    void setOnRefresh(Refresh onRefresh) { m_onRefresh = std::move(onRefresh); }
    bool hasRefresh() const { return bool(m_onRefresh); }
    // Starts a refresh unless one is running or no callback is set.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }
    // Centres the spinner again after the area changed its size.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QCoro::Task<> run();

    QAbstractScrollArea* m_area;
    QWidget* m_viewport;
    QWidget* m_spinner;
    Refresh m_onRefresh;
    bool m_refreshing = false;
    int m_overscroll = 0;
    qint64 m_lastWheel = 0;
};
