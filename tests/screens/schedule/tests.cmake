# The schedule, requests, the day calendar, week views, branches and the masters day board.
