#pragma once

// The soft ends of a strip that runs on past its edges, laid over it; the clicks go through. The
// edges to fade are asked at each paint.

#include "kit/ds.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <functional>

class DSEdgeFades final : public QWidget {
public:
    static constexpr int width = 28;

    DSEdgeFades(QWidget* over, std::function<Qt::Edges()> edges) : QWidget(over), m_edges(std::move(edges))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qt::Edges edges = m_edges();
        if (!edges)
            return;
        QPainter p(this);
        DS::paintEdgeFades(p, rect(), edges, width);
    }

private:
    std::function<Qt::Edges()> m_edges;
};
