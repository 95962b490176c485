#pragma once

// What other features open of the team, services, hours and payroll screens.

#include <QtCore/QString>

class AppStore;
class QWidget;
struct ShellScreens;

void pushTeamScreen(QWidget* context, AppStore& store);
void pushSalonServicesScreen(QWidget* context, AppStore& store);
void pushWorkingHoursScreen(QWidget* context, AppStore& store);
void pushPayrollScreen(QWidget* context, AppStore& store);
// The work photos of one staff member.
void pushWorkerPhotosScreen(QWidget* context, AppStore& store, QString workerId);
// The organisation's members, roles and access.
void pushOrganizationTeamScreen(QWidget* context, AppStore& store, QString organizationId);

// The tab pages of the staff feature (team, services, payroll).
void addStaffScreens(ShellScreens& screens);
