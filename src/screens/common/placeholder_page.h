#pragma once

// A page that stands for a section not built yet: an app bar with the section's title and a note.

#include <QtWidgets/QWidget>

class DSAppBar;
class DSEmpty;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // The section's title in Russian and in English.
    PlaceholderPage(const QString& titleRu, const QString& titleEn, QWidget* parent = nullptr);

    QString title() const;

public Q_SLOTS:
    void refresh();

private:
    QString m_titleRu;
    QString m_titleEn;
    DSAppBar* m_bar;
    QWidget* m_body;
};
