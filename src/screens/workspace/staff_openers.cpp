#include "screens/workspace/staff_openers.h"

#include "screens/common/placeholder_opener.h"

using namespace Qt::StringLiterals;

void pushTeamScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"TeamScreen"_s, u"Команда"_s, u"Team"_s);
}

void pushSalonServicesScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"SalonServicesScreen"_s, u"Услуги и цены"_s, u"Services and prices"_s);
}

void pushWorkingHoursScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"WorkingHoursScreen"_s, u"Рабочие часы"_s, u"Working hours"_s);
}

void pushPayrollScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"PayrollScreen"_s, u"Расчёт зарплаты"_s, u"Payroll"_s);
}

void pushWorkerPhotosScreen(QWidget* context, AppStore& store, QString workerId)
{
    (void)store;
    (void)workerId;
    pushPlaceholder(context, u"WorkerPhotosScreen"_s, u"Мои работы"_s, u"My works"_s);
}

void pushOrganizationTeamScreen(QWidget* context, AppStore& store, QString organizationId)
{
    (void)store;
    (void)organizationId;
    pushPlaceholder(context, u"OrganizationTeamScreen"_s, u"Роли и доступ"_s, u"Roles and access"_s);
}

void addStaffScreens(ShellScreens& screens)
{
    (void)screens;
}
