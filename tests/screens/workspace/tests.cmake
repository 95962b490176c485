# Team, services, hours, payroll, the place editor, the client base and reports.
