#pragma once

// Until a feature's screen lands, its opener pushes a placeholder page named like the screen.

#include <QtCore/QString>

class QWidget;

void pushPlaceholder(QWidget* context, const QString& screenName, QString titleRu, QString titleEn);
