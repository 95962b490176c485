#pragma once

// The app's mark drawn in code: a rounded accent square with the initial, over a soft shadow.
// It stands in for the logo picture until the kit's logo control lands.

#include <QtWidgets/QWidget>

class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_size;
};
