/*
 * Builds a page from an app bar and a plain body that holds one note. The constructor lays out the
 * fixed parts and then calls refresh, which fills in the title and note; calling refresh again
 * puts both in the current language.
 */
#include "screens/common/placeholder_page.h"

#include "ui/ds.h"
#include "ui/ds_layout.h"
#include "ui/navigator.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is read at each paint, so a repaint is enough to follow a theme change.
        QPainter p(this);
        p.fillRect(rect(), DS::palette().background);
    }
};

} // namespace

PlaceholderPage::PlaceholderPage(const QString& titleRu, const QString& titleEn, QWidget* parent)
    : QWidget(parent), m_titleRu(titleRu), m_titleEn(titleEn)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new DSAppBar(this);
    column->addWidget(m_bar);
    m_body = new Backdrop(this);
    column->addWidget(m_body, 1);
    // The layout installs itself on the body, and refresh relies on finding it there.
    new QVBoxLayout(m_body);
    refresh();
}

QString PlaceholderPage::title() const
{
    return tr2(m_titleRu, m_titleEn);
}

void PlaceholderPage::refresh()
{
    m_bar->setTitle(title());
    // The note has no input state: it is simply made again in the language in force.
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    // takeAt hands the item over, so both the widget and its item are deleted here. A stretch has
    // no widget, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->setContentsMargins(32, 32, 32, 32);
    // Stretches of 1 above and 2 below keep the note over the middle: of 300 spare pixels, 100 go
    // above it and 200 below.
    layout->addStretch(1);
    auto* note = new DSEmpty(u"update"_s, tr2(u"Раздел появится позже"_s, u"This section is coming later"_s), QString(),
                             QString(), {}, m_body);
    note->setObjectName(u"placeholderNote"_s);
    layout->addWidget(note);
    layout->addStretch(2);
}
