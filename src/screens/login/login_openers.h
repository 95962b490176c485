#pragma once

// What other features open of the login feature.

class AppStore;
class QWidget;

// A new business application page, for a navigator to push; it pops with true once the
// application is sent.
QWidget* newBusinessApplication(AppStore& store);
