#pragma once

// What other features open of the place editor, the client base and the reports.

#include <QtCore/QString>

class AppStore;
class QWidget;
struct ShellScreens;

// The page editor of one of the user's places (saved to that place, whatever is chosen later).
void pushSalonEditScreen(QWidget* context, AppStore& store, QString placeId);

// The tab pages of the place feature (clients, reports).
void addPlaceScreens(ShellScreens& screens);
