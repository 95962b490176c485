# Team and organisation roles, add staff, work photos, services and prices, working hours, payroll.
