#pragma once

// What other features open of the profile feature.

#include <QtCore/QString>

class AppStore;
class QWidget;

// The verification of an organisation's business.
void pushBusinessVerificationScreen(QWidget* context, AppStore& store, QString organizationId);
