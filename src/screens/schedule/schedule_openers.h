#pragma once

// What other features open of the schedule feature.

class AppStore;
class QWidget;

// Pushes the list of the network's branches.
void pushBranchesScreen(QWidget* context, AppStore& store);
